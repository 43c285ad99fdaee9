#pragma once

// Usage:
//   ui::Storyboard::Register("Whatsnew", {
//       .initial = [] { return std::make_shared<IntroController>(); },
//       .scenes = {{"IntroPage1", [] { return std::make_shared<PageController>(); }}},
//   });
//   if (auto sb = ui::Storyboard::Named("Whatsnew")) vc = sb->InstantiateInitialViewController();
// Screens registered by name, in code: an initial controller and scenes by identifier. Every
// controller made here knows its storyboard, so it can make its siblings from it.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

class ViewController;

class Storyboard : public std::enable_shared_from_this<Storyboard> {
  public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;
    struct Definition {
        Factory initial;                        // may be empty: no initial controller
        std::map<std::string, Factory> scenes;  // by identifier
    };

    // Registering a name again replaces the earlier definition.
    static void Register(const std::string& name, Definition definition);
    // Null for a name nobody registered.
    static std::shared_ptr<Storyboard> Named(const std::string& name);
    // Forgets every registration (tests).
    static void ResetForTests();

    Storyboard(std::string name, Definition definition);

    const std::string& Name() const { return name_; }
    // Null when the definition has none.
    std::shared_ptr<ViewController> InstantiateInitialViewController();
    // Null for an unknown identifier.
    std::shared_ptr<ViewController> InstantiateViewController(const std::string& identifier);

  private:
    std::shared_ptr<ViewController> Made(const Factory& factory);

    std::string name_;
    Definition definition_;
};

}  // namespace ui
