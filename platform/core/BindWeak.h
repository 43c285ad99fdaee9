#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace core {

// Wraps a handler so that it runs only while `target` is alive, with the target as its first
// argument: a stored callback (control action, gesture action, animation completion, timer)
// neither keeps its object alive through a cycle nor calls into one already destroyed. Once the
// target is gone the call does nothing and returns a value-initialised result.
//   button->AddAction(kTouchUpInside, core::BindWeak(*this, &Keypad::KeyTapped));
//   Animator::Animate(0.2, changes, core::BindWeak(view, [](View& v, bool) { v.SetHidden(true);
//   }));
template <typename T, typename F>
auto BindWeak(const std::shared_ptr<T>& target, F fn) {
    return [weak = std::weak_ptr<T>(target), fn = std::move(fn)](auto&&... args) {
        using R = std::invoke_result_t<F&, T&, decltype(args)...>;
        if (auto strong = weak.lock())
            return std::invoke(fn, *strong, std::forward<decltype(args)>(args)...);
        if constexpr (!std::is_void_v<R>) return R{};
    };
}

// The same for an object that already has a shared owner (enable_shared_from_this somewhere in
// its bases), named from inside its own member functions: BindWeak(*this, &Self::Method).
template <typename T, typename F>
requires requires(T& t) {
    t.shared_from_this();
}
auto BindWeak(T& self, F fn) {
    return BindWeak(std::static_pointer_cast<T>(self.shared_from_this()), std::move(fn));
}

}  // namespace core
