/*
 * Lets views be driven by selector name through method tables built once for View, Label and
 * Button. An entry receives the object and its listed arguments, takes the native view out of the
 * object, unboxes the arguments, calls the view and boxes any result. An initializer puts the view
 * into an allocated object; until then the property entries have nothing to act on. In the other
 * direction, an existing view is wrapped on request in a new object of the matching class.
 */
#include "app/dynamic/ViewObject.h"

#include <functional>
#include <string>

#include "app/dynamic/ColorObject.h"
#include "platform/runtime/Bridged.h"
#include "platform/runtime/Class.h"
#include "platform/runtime/TypeEncoding.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControlState.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace dynamic {

using ui::Button;
using ui::Color;
using ui::Label;
using ui::View;

namespace {

using Args = std::vector<rt::Slot>;
using Text = rt::Bridged<std::string>;

// How a property's C++ type crosses the runtime: plain values as raw bytes, text and colours
// as objects.
template <class T>
struct Crossing {
    // The three functions must agree on one form: what Box stores under this encoding, Unbox reads
    // back as the same T.
    static std::string Encoding() { return std::string(rt::TypeEncoding<T>::kText); }
    static rt::Slot Box(const T& value) { return rt::Slot::Of(value); }
    static T Unbox(const rt::Slot& slot) { return slot.As<T>(); }
};
template <>
struct Crossing<std::string> {
    static std::string Encoding() { return "@"; }
    static rt::Slot Box(const std::string& value) { return rt::Slot::Of(Text::Make(value)); }
    // A null object or one of another class reads as empty text, so a text setter called with null
    // passes "" to the view.
    static std::string Unbox(const rt::Slot& slot) {
        if (slot.object && slot.object->IsKindOf(Text::RuntimeClass()))
            return static_cast<const Text&>(*slot.object).Get();
        return {};
    }
};
template <>
struct Crossing<std::optional<Color>> {
    // Null stands for "no colour" in both directions; an object of another class is read as no
    // colour too.
    static std::string Encoding() { return "@"; }
    static rt::Slot Box(const std::optional<Color>& value) {
        return rt::Slot::Of(value ? ColorObject::Make(*value) : nullptr);
    }
    static std::optional<Color> Unbox(const rt::Slot& slot) {
        if (slot.object && slot.object->IsKindOf(ColorObject::RuntimeClass()))
            return static_cast<const ColorObject&>(*slot.object).Get();
        return std::nullopt;
    }
};

// Borrows the view from self, whose shared pointer keeps it alive. The unchecked cast relies on
// Allocate and For making ViewObjects. The checked one gives null both for an object without a
// view and for a view that is not a V, and callers must test for that.
template <class V>
V* Native(const rt::ObjectPtr& self) {
    return dynamic_cast<V*>(static_cast<const ViewObject&>(*self).GetView().get());
}

// One row of a class's table: a getter, a setter, or a method without arguments or result.
template <class V, class T>
void Getter(rt::Class& cls, const std::string& selector, std::function<T(V&)> get) {
    cls.AddMethod(selector, rt::Signature{Crossing<T>::Encoding(), {}},
                  [get](const rt::ObjectPtr& self, const Args&) {
                      V* view = Native<V>(self);
                      return view ? Crossing<T>::Box(get(*view)) : rt::Slot{};
                  });
}

template <class V, class T>
void Setter(rt::Class& cls, const std::string& selector, std::function<void(V&, T)> set) {
    // The arguments follow the signature's list, without self, so the new value is args[0].
    cls.AddMethod(selector, rt::Signature{"v", {Crossing<T>::Encoding()}},
                  [set](const rt::ObjectPtr& self, const Args& args) {
                      V* view = Native<V>(self);
                      if (view && !args.empty()) set(*view, Crossing<T>::Unbox(args[0]));
                      return rt::Slot{};
                  });
}

template <class V>
void Action(rt::Class& cls, const std::string& selector, std::function<void(V&)> act) {
    cls.AddMethod(selector, rt::Signature{"v", {}}, [act](const rt::ObjectPtr& self, const Args&) {
        if (V* view = Native<V>(self)) act(*view);
        return rt::Slot{};
    });
}

// "init" and "initWithFrame:" make the view and answer the object itself.
void Initializers(rt::Class& cls, std::function<std::shared_ptr<View>()> make) {
    // Running an initializer again puts a new view in place of the first; other owners of the old
    // view keep it.
    cls.AddMethod("init", rt::Signature{"@", {}}, [make](const rt::ObjectPtr& self, const Args&) {
        static_cast<ViewObject&>(*self).SetView(make());
        return rt::Slot::Of(self);
    });
    // The encoding nests a point and a size of two doubles each, and must match the gfx::Rect that
    // is read from the slot below.
    cls.AddMethod("initWithFrame:", rt::Signature{"@", {"{Rect={Point=dd}{Size=dd}}"}},
                  [make](const rt::ObjectPtr& self, const Args& args) {
                      auto view = make();
                      if (!args.empty()) view->SetFrame(args[0].As<gfx::Rect>());
                      static_cast<ViewObject&>(*self).SetView(std::move(view));
                      return rt::Slot::Of(self);
                  });
}

rt::ObjectPtr Allocate(const rt::Class& cls) {
    return std::make_shared<ViewObject>(cls);
}

struct Classes {
    rt::Class& view;
    rt::Class& label;
    rt::Class& button;
};

// The static is filled once, on the first call, even when several threads call. View must be
// defined first because Label and Button take it as their parent. The initializer must not call
// Registered() itself; the lambda for "addSubview:" may, since it runs only when that method is
// invoked later.
const Classes& Registered() {
    static const Classes classes = [] {
        rt::Class& view = rt::Class::Define("View", &rt::Class::Root(), Allocate);
        Initializers(view, [] { return View::Make<View>(); });
        // V and T are named in each row because they cannot be deduced from a lambda through
        // std::function.
        Getter<View, gfx::Rect>(view, "frame", [](View& v) { return v.Frame(); });
        Setter<View, gfx::Rect>(view, "setFrame:", [](View& v, gfx::Rect r) { v.SetFrame(r); });
        Getter<View, gfx::Rect>(view, "bounds", [](View& v) { return v.Bounds(); });
        Getter<View, gfx::Point>(view, "center", [](View& v) { return v.Center(); });
        Setter<View, gfx::Point>(view, "setCenter:", [](View& v, gfx::Point p) { v.SetCenter(p); });
        Getter<View, bool>(view, "isHidden", [](View& v) { return v.IsHidden(); });
        Setter<View, bool>(view, "setHidden:", [](View& v, bool h) { v.SetHidden(h); });
        Getter<View, double>(view, "alpha", [](View& v) { return v.Alpha(); });
        Setter<View, double>(view, "setAlpha:", [](View& v, double a) { v.SetAlpha(a); });
        Getter<View, std::optional<Color>>(view, "backgroundColor",
                                           [](View& v) { return v.BackgroundColor(); });
        Setter<View, std::optional<Color>>(
            view, "setBackgroundColor:", [](View& v, std::optional<Color> c) {
                v.SetBackgroundColor(std::move(c));
            });
        // Tags cross the runtime as 64-bit integers while the view is handed an int, hence the
        // widening here and the cast in the setter.
        Getter<View, int64_t>(view, "tag", [](View& v) { return int64_t{v.Tag()}; });
        Setter<View, int64_t>(view,
                              "setTag:", [](View& v, int64_t t) { v.SetTag(static_cast<int>(t)); });
        Getter<View, std::string>(view, "accessibilityIdentifier",
                                  [](View& v) { return v.AccessibilityIdentifier(); });
        Setter<View, std::string>(view, "setAccessibilityIdentifier:", [](View& v, std::string id) {
            v.SetAccessibilityIdentifier(std::move(id));
        });
        Getter<View, bool>(view, "isUserInteractionEnabled",
                           [](View& v) { return v.IsUserInteractionEnabled(); });
        Setter<View, bool>(view, "setUserInteractionEnabled:", [](View& v, bool e) {
            v.SetUserInteractionEnabled(e);
        });
        Getter<View, bool>(view, "clipsToBounds", [](View& v) { return v.ClipsToBounds(); });
        Setter<View, bool>(view,
                           "setClipsToBounds:", [](View& v, bool c) { v.SetClipsToBounds(c); });
        Action<View>(view, "layoutIfNeeded", [](View& v) { v.LayoutIfNeeded(); });
        Action<View>(view, "setNeedsLayout", [](View& v) { v.SetNeedsLayout(); });
        Action<View>(view, "removeFromSuperview", [](View& v) { v.RemoveFromSuperview(); });
        // The argument is another wrapper, so its class is checked before the cast to ViewObject.
        // A null argument, an object of another class, a wrapper without a view or the parent
        // itself leaves the parent unchanged.
        view.AddMethod("addSubview:", rt::Signature{"v", {"@"}},
                       [](const rt::ObjectPtr& self, const Args& args) {
                           View* parent = Native<View>(self);
                           if (parent && !args.empty() && args[0].object &&
                               args[0].object->IsKindOf(Registered().view)) {
                               auto child =
                                   static_cast<const ViewObject&>(*args[0].object).GetView();
                               if (child && child.get() != parent) parent->AddSubview(child);
                           }
                           return rt::Slot{};
                       });
        // Wraps the parent afresh on each call, so two calls give different objects for one view;
        // compare GetView() to tell whether the views are the same.
        view.AddMethod("superview", rt::Signature{"@", {}},
                       [](const rt::ObjectPtr& self, const Args&) {
                           View* v = Native<View>(self);
                           return rt::Slot::Of(v ? ViewObject::For(v->Superview()) : nullptr);
                       });

        rt::Class& label = rt::Class::Define("Label", &view);
        // With View's initializers a Label object would hold a plain View, and the entries below,
        // which look for a Label, would find none.
        Initializers(label, [] { return View::Make<Label>(); });
        Getter<Label, std::string>(label, "text", [](Label& l) { return l.Text(); });
        Setter<Label, std::string>(label,
                                   "setText:", [](Label& l, std::string t) { l.SetText(t); });
        Getter<Label, std::optional<Color>>(label, "textColor",
                                            [](Label& l) { return l.TextColor(); });
        Setter<Label, std::optional<Color>>(label,
                                            "setTextColor:", [](Label& l, std::optional<Color> c) {
                                                // A null colour is ignored and the old one stays,
                                                // unlike "setBackgroundColor:", which passes the
                                                // absence on.
                                                if (c) l.SetTextColor(*c);
                                            });

        rt::Class& button = rt::Class::Define("Button", &view);
        Initializers(button, [] { return View::Make<Button>(); });
        Getter<Button, std::string>(button, "currentTitle",
                                    [](Button& b) { return b.CurrentTitle(); });
        // Setter handles one argument, so this entry is written out. The state arrives as an
        // unsigned 64-bit number ("Q") and is narrowed to 32 bits; unless exactly two arguments
        // come, the title is left alone.
        button.AddMethod("setTitle:forState:", rt::Signature{"v", {"@", "Q"}},
                         [](const rt::ObjectPtr& self, const Args& args) {
                             Button* b = Native<Button>(self);
                             if (b && args.size() == 2)
                                 b->SetTitle(Crossing<std::string>::Unbox(args[0]),
                                             static_cast<uint32_t>(args[1].As<uint64_t>()));
                             return rt::Slot{};
                         });
        return Classes{view, label, button};
    }();
    return classes;
}

}  // namespace

void ViewObject::RegisterClasses() {
    Registered();
}

std::shared_ptr<ViewObject> ViewObject::For(std::shared_ptr<View> view) {
    if (!view) return nullptr;
    // Registers the classes if that has not happened yet, so wrapping does not depend on an
    // earlier RegisterClasses.
    const Classes& classes = Registered();
    // A view of a class derived from Label gets the Label class; one that is neither Button nor
    // Label falls back to View.
    const rt::Class& cls = dynamic_cast<Button*>(view.get())  ? classes.button
                           : dynamic_cast<Label*>(view.get()) ? classes.label
                                                              : classes.view;
    auto object = std::make_shared<ViewObject>(cls);
    object->SetView(std::move(view));
    return object;
}

std::string ViewObject::Description() const {
    if (!view_) return "<" + ClassName() + ": (uninitialized)>";
    const gfx::Rect f = view_->Frame();
    char text[128];
    // A View at (10, 20) sized 100 by 50 gives "<View: frame = (10 20; 100 50)>". Text beyond 127
    // bytes is cut off, which a long class name can cause.
    std::snprintf(text, sizeof text, "<%s: frame = (%g %g; %g %g)>", ClassName().c_str(), f.X(),
                  f.Y(), f.Width(), f.Height());
    return text;
}

}  // namespace dynamic
