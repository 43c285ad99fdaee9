/*
 * Builds the nodes of a view tree; nothing is measured or drawn here. Each function fills a fresh
 * node and hands it to Make, after which it is shared as const. Modifiers go through Wrap, so the
 * last one in a chain becomes the root and the first sits closest to the content.
 */
#include "platform/widgetkit/View.h"

namespace wk {

namespace {

// The fill runs before this returns, so callers' lambdas may capture their parameters by reference
// and move out of them.
template <typename Fill>
View::Node NodeOf(Fill fill) {
    View::Node n;
    fill(n);
    return n;
}

}  // namespace

View View::Wrap(Node node) const {
    // Replaces whatever children the node had, so a modifier needing a second child must append it
    // after wrapping. The copy of this view shares its node.
    node.children = {*this};
    return Make(std::move(node));
}

View View::VStack(std::vector<View> children, std::optional<double> spacing,
                  Alignment::Horizontal alignment) {
    Node n = NodeOf([&](Node& m) {
        m.kind = Kind::kVStack;
        m.children = std::move(children);
        // Left empty when the caller gives none, which keeps "unspecified" distinct from a spacing
        // of 0.
        m.spacing = spacing;
    });
    n.alignment.horizontal = alignment;
    return Make(std::move(n));
}

View View::HStack(std::vector<View> children, std::optional<double> spacing,
                  Alignment::Vertical alignment) {
    Node n = NodeOf([&](Node& m) {
        m.kind = Kind::kHStack;
        m.children = std::move(children);
        m.spacing = spacing;
    });
    n.alignment.vertical = alignment;
    return Make(std::move(n));
}

View View::ZStack(std::vector<View> children, Alignment alignment) {
    return Make(NodeOf([&](Node& n) {
        n.kind = Kind::kZStack;
        n.children = std::move(children);
        n.alignment = alignment;
    }));
}

View View::Spacer(double minLength) {
    return Make(NodeOf([&](Node& n) {
        n.kind = Kind::kSpacer;
        n.minLength = minLength;
    }));
}

View View::GeometryReader(std::function<View(gfx::Size)> build) {
    return Make(NodeOf([&](Node& n) {
        n.kind = Kind::kGeometry;
        // Only stored: the content does not exist until the builder is called with a size, so
        // GetNode() shows no children here.
        n.build = std::move(build);
    }));
}

View View::Text(std::vector<TextRun> runs, TextOptions options) {
    return Make(NodeOf([&](Node& n) {
        n.kind = Kind::kText;
        n.runs = std::move(runs);
        n.text = options;
    }));
}

View View::Text(std::vector<TextRun> runs, TextOptions options, ShorterForms shorter) {
    return Make(NodeOf([&](Node& n) {
        n.kind = Kind::kText;
        n.runs = std::move(runs);
        n.text = options;
        n.shorter = std::move(shorter);
    }));
}

View View::Text(std::string text, gfx::Font font, gfx::Color color, TextOptions options) {
    // The null symbol marks the run as characters rather than an inline image.
    return Text({TextRun{std::move(text), std::move(font), color, nullptr}}, options);
}

View View::Fill(Shape shape, gfx::Color color) {
    return Make(NodeOf([&](Node& n) {
        n.kind = Kind::kShape;
        n.shape = shape;
        n.color = color;
    }));
}

View View::AccessoryBackground() {
    return Make(NodeOf([&](Node& n) { n.kind = Kind::kAccessoryBackground; }));
}

View View::Frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
    return Wrap(NodeOf([&](Node& n) {
        n.kind = Kind::kFrame;
        n.alignment = alignment;
        n.width = width;
        n.height = height;
    }));
}

View View::MaxFrame(std::optional<double> maxWidth, std::optional<double> maxHeight,
                    Alignment alignment) const {
    return Wrap(NodeOf([&](Node& n) {
        // Same kind as Frame; only the optionals that are set tell them apart. Frame(50,
        // 20).MaxFrame(kInfinity, std::nullopt) gives two nested frame nodes, the fixed one
        // inside.
        n.kind = Kind::kFrame;
        n.alignment = alignment;
        n.maxWidth = maxWidth;
        n.maxHeight = maxHeight;
    }));
}

View View::Padding(gfx::Insets insets) const {
    return Wrap(NodeOf([&](Node& n) {
        n.kind = Kind::kPadding;
        n.insets = insets;
    }));
}

View View::Offset(double dx, double dy) const {
    return Wrap(NodeOf([&](Node& n) {
        n.kind = Kind::kOffset;
        n.dx = dx;
        n.dy = dy;
    }));
}

View View::Background(View background) const {
    View v = Wrap(NodeOf([&](Node& n) { n.kind = Kind::kBackground; }));
    // Casting const away is sound because Make has just created this node as non-const and v is
    // its only owner; on a node already shared it would alter every copy. The content stays
    // children[0] and the background becomes children[1].
    std::const_pointer_cast<Node>(v.node_)->children.push_back(std::move(background));
    return v;
}

View View::ClipShape(Shape shape) const {
    return Wrap(NodeOf([&](Node& n) {
        n.kind = Kind::kClip;
        n.shape = shape;
    }));
}

View View::Mask(View mask) const {
    View v = Wrap(NodeOf([&](Node& n) { n.kind = Kind::kMask; }));
    // As in Background, the node is still unshared; the mask must come second, since children[0]
    // is the view being masked.
    std::const_pointer_cast<Node>(v.node_)->children.push_back(std::move(mask));
    return v;
}

View View::ContainerBackground(gfx::Color color) const {
    return Wrap(NodeOf([&](Node& n) {
        n.kind = Kind::kContainerBackground;
        n.color = color;
    }));
}

View View::WidgetUrl(std::string url) const {
    return Wrap(NodeOf([&](Node& n) {
        n.kind = Kind::kUrl;
        n.url = std::move(url);
    }));
}

}  // namespace wk
