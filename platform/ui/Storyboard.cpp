/*
 * Keeps storyboards in a registry by name and creates view controllers from their factories. Both
 * instantiate methods end in Made, which runs the factory and then links the controller to its
 * storyboard.
 */
#include "platform/ui/Storyboard.h"

#include "platform/ui/ViewController.h"

namespace ui {

namespace {

std::map<std::string, std::shared_ptr<Storyboard>>& Registry() {
    static std::map<std::string, std::shared_ptr<Storyboard>> registry;
    return registry;
}

}  // namespace

void Storyboard::Register(const std::string& name, Definition definition) {
    // Registering a name again replaces the entry; whoever holds the earlier storyboard can go on
    // using it.
    Registry()[name] = std::make_shared<Storyboard>(name, std::move(definition));
}

std::shared_ptr<Storyboard> Storyboard::Named(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

void Storyboard::ResetForTests() {
    Registry().clear();
}

Storyboard::Storyboard(std::string name, Definition definition)
    : name_(std::move(name)), definition_(std::move(definition)) {}

std::shared_ptr<ViewController> Storyboard::InstantiateInitialViewController() {
    return Made(definition_.initial);
}

std::shared_ptr<ViewController> Storyboard::InstantiateViewController(
    const std::string& identifier) {
    auto it = definition_.scenes.find(identifier);
    return it == definition_.scenes.end() ? nullptr : Made(it->second);
}

std::shared_ptr<ViewController> Storyboard::Made(const Factory& factory) {
    // Calling an empty std::function would throw, so a missing initial scene gives null instead.
    if (!factory) return nullptr;
    auto controller = factory();
    // Set after the factory returns, so code inside the factory does not see this link yet.
    if (controller) controller->storyboard_ = shared_from_this();
    return controller;
}

}  // namespace ui
