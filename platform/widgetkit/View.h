#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/Color.h"
#include "platform/render/Insets.h"
#include "platform/render/Size.h"
#include "platform/widgetkit/Alignment.h"
#include "platform/widgetkit/Shape.h"
#include "platform/widgetkit/TextOptions.h"
#include "platform/widgetkit/TextRun.h"

namespace wk {

// A widget's declarative view tree: an immutable value, cheap to copy (nodes are shared).
// Containers and content are made by the static functions; modifiers wrap a view in a new one.
//   View::VStack({View::Text(...), View::Spacer()}).MaxFrame(kInfinity, kInfinity).Padding(16)
class View {
  public:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    enum class Kind {
        kEmpty,
        kVStack,
        kHStack,
        kZStack,
        kSpacer,
        kGeometry,
        kText,
        kShape,                // filled with a colour
        kAccessoryBackground,  // the lock screen's backdrop: white at 20 %
        kFrame,
        kPadding,
        kOffset,
        kBackground,
        kClip,
        kMask,  // the mask's luminance becomes the alpha the child is drawn through
        kContainerBackground,
        kUrl,
    };

    using TextOptions = wk::TextOptions;
    // Shorter forms of a one-line text (a number rounded to fewer digits): asked for with a
    // number of characters, longest first, when the text does not fit even at its minimum scale;
    // the first form that fits is shown instead of cutting the text. Nothing: none that short.
    using ShorterForms = std::function<std::optional<std::vector<TextRun>>(int characters)>;

    struct Node {
        Kind kind = Kind::kEmpty;
        std::vector<View> children;  // stacks; the wrapped view of a modifier is children[0]
        std::optional<double> spacing;
        Alignment alignment;
        double minLength = 0;  // spacer
        std::function<View(gfx::Size)> build;
        std::vector<TextRun> runs;
        TextOptions text;
        ShorterForms shorter;
        Shape shape;
        gfx::Color color;
        // Frames: fixed sizes, or maxima (infinity: as large as proposed).
        std::optional<double> width, height, maxWidth, maxHeight;
        gfx::Insets insets;
        double dx = 0, dy = 0;
        std::string url;
    };

    View() : node_(std::make_shared<Node>()) {}

    static View VStack(std::vector<View> children, std::optional<double> spacing = std::nullopt,
                       Alignment::Horizontal alignment = Alignment::Horizontal::kCenter);
    static View HStack(std::vector<View> children, std::optional<double> spacing = std::nullopt,
                       Alignment::Vertical alignment = Alignment::Vertical::kCenter);
    static View ZStack(std::vector<View> children, Alignment alignment = Alignment::Center());
    static View Spacer(double minLength = 0);
    // Takes the whole size proposed and builds its content from it (placed at its top left).
    static View GeometryReader(std::function<View(gfx::Size)> build);
    static View Text(std::vector<TextRun> runs, TextOptions options = {});
    static View Text(std::string text, gfx::Font font, gfx::Color color, TextOptions options = {});
    static View Text(std::vector<TextRun> runs, TextOptions options, ShorterForms shorter);
    static View Fill(Shape shape, gfx::Color color);
    static View Color(gfx::Color color) { return Fill(Shape::Rectangle(), color); }
    static View AccessoryBackground();

    // A fixed size on the axes given; the other axes take the child's.
    View Frame(std::optional<double> width, std::optional<double> height,
               Alignment alignment = Alignment::Center()) const;
    // At most these sizes: the smaller of the proposal and the maximum.
    View MaxFrame(std::optional<double> maxWidth, std::optional<double> maxHeight,
                  Alignment alignment = Alignment::Center()) const;
    // Per edge; negative amounts let the child reach beyond the room it is given.
    View Padding(gfx::Insets insets) const;
    View Padding(double all = 16) const { return Padding(gfx::Insets{all, all, all, all}); }
    // Moves only the drawing.
    View Offset(double dx, double dy) const;
    View Background(View background) const;
    View ClipShape(Shape shape) const;
    View Mask(View mask) const;
    // Fills the whole widget, under its content margins.
    View ContainerBackground(gfx::Color color) const;
    View WidgetUrl(std::string url) const;

    const Node& GetNode() const { return *node_; }
    Kind GetKind() const { return node_->kind; }

  private:
    explicit View(std::shared_ptr<Node> node) : node_(std::move(node)) {}
    static View Make(Node node) { return View(std::make_shared<Node>(std::move(node))); }
    View Wrap(Node node) const;

    std::shared_ptr<const Node> node_;
};

}  // namespace wk
