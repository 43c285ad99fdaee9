/*
 * Settles whether the desktop prefers dark or light and keeps that answer current. The constructor
 * takes a fallback from the GTK files and the environment, then starts a thread with its own GLib
 * context, where Run connects to the session bus, subscribes to the portal's changes and asks for
 * the present value. Answers and signals alike pass through StyleOf into SetPortal, which stores
 * them under the mutex and queues the handler on the main queue when the effective style differs.
 * The destructor stops the loop and joins the thread before it frees the GLib objects.
 */
#include "platform/host/DesktopAppearance.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#include "platform/core/MainQueue.h"

namespace host {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";
// A portal the bus starts for us may take a while; an answer that late still applies.
constexpr int kCallTimeoutMs = 10000;

// The separator must be there: "Adwaita-dark" and "Adwaita:Dark" match, while "Solardark" and
// plain "dark" do not. The last five characters are one separator and the word, compared without
// regard to ASCII case.
bool EndsWithDark(std::string_view name) {
    if (name.size() < 5) return false;
    std::string_view tail = name.substr(name.size() - 5);
    return (tail[0] == '-' || tail[0] == ':') &&
           g_ascii_strcasecmp(std::string(tail.substr(1)).c_str(), "dark") == 0;
}

// The value inside however many variants an older portal wraps it in.
std::optional<ui::InterfaceStyle> StyleOf(GVariant* value) {
    // Takes a reference of its own, so each pass can drop the layer it leaves and the caller's
    // reference stays as it was.
    GVariant* v = g_variant_ref(value);
    while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(v);
        g_variant_unref(v);
        v = inner;
    }
    std::optional<ui::InterfaceStyle> style;
    // A value of another type gives nullopt, which counts as no preference.
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32))
        style = DesktopAppearance::FromColorScheme(g_variant_get_uint32(v));
    g_variant_unref(v);
    return style;
}

}  // namespace

// Shared between the owner's thread and the bus thread. The mutex guards `portal` and
// `portalSettled`; `changed`, `self` and `fallback` are set before the thread starts and only read
// afterwards. The GLib members below are used without the lock, by the thread that runs the
// context, until it is joined.
struct DesktopAppearance::State {
    Handler changed;
    // Weak, so the state does not keep itself alive; SetPortal copies it into the blocks it
    // queues.
    std::weak_ptr<State> self;

    mutable std::mutex mutex;
    mutable std::condition_variable settledChanged;
    // Turns true with the first SetPortal, even one that brings nullopt, and stays true.
    bool portalSettled = false;
    std::optional<ui::InterfaceStyle> portal;
    ui::InterfaceStyle fallback = ui::InterfaceStyle::kLight;

    // The thread's own.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GCancellable* cancellable = nullptr;
    GDBusConnection* bus = nullptr;
    guint subscription = 0;
    int pending = 0;  // calls and subscriptions whose callbacks are still to come

    // The caller holds `mutex`.
    ui::InterfaceStyle Effective() const { return portal.value_or(fallback); }

    // Records the portal's word (nullopt: none) and hands a change of the preference over.
    // Queued before the waiters learn of it, so a change seen settled is already on its way.
    void SetPortal(std::optional<ui::InterfaceStyle> style) {
        {
            std::lock_guard lock(mutex);
            // Compares effective styles, not the portal's words: with a light fallback, a first
            // answer of dark calls the handler, but a first answer of light or none does not.
            ui::InterfaceStyle before = Effective();
            portal = style;
            portalSettled = true;
            ui::InterfaceStyle after = Effective();
            if (after != before) {
                // The block may run after the owner is gone; the weak pointer then fails to lock
                // and the handler is left alone.
                core::MainQueue::Main().Async([weak = self, after] {
                    if (auto state = weak.lock(); state && state->changed) state->changed(after);
                });
            }
        }
        settledChanged.notify_all();
    }

    void Run(std::optional<std::string> address);
    void Read(const char* method);
};

// Asks for the setting without blocking; the answer arrives in the callback on this same context.
// Must run on the bus thread, once `bus` is set.
void DesktopAppearance::State::Read(const char* method) {
    struct Call {
        State* state;
        // True for the first attempt, so that only a failed ReadOne is retried and a failed Read
        // ends the matter.
        bool readOne;
    };
    ++pending;
    g_dbus_connection_call(
        bus, kPortal, kPath, kInterface, method, g_variant_new("(ss)", kNamespace, kKey),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Copied and freed first, so none of the early returns below has to release it.
            Call call = *static_cast<Call*>(data);
            delete static_cast<Call*>(data);
            State* s = call.state;
            // A retry raises this again inside the same callback, so the drain in Run, which looks
            // only between iterations, does not miss the second call.
            --s->pending;
            GError* error = nullptr;
            GVariant* reply =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (!reply) {
                bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                // Null when the error did not come from the other side of the bus, as with a
                // timeout. It has to be read before the error is freed.
                gchar* remote = g_dbus_error_get_remote_error(error);
                // A portal older than ReadOne has Read, which wraps the value once more.
                bool olderPortal = remote && std::string_view(remote) ==
                                                 "org.freedesktop.DBus.Error.UnknownMethod";
                g_free(remote);
                g_error_free(error);
                // Cancelled means the owner is being destroyed: nothing is recorded and no handler
                // is queued.
                if (cancelled) return;
                if (call.readOne && olderPortal) {
                    s->Read("Read");
                    return;
                }
                // Any other failure settles the question as "no word", so waiters wake and the
                // fallback counts.
                s->SetPortal(std::nullopt);
                return;
            }
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            s->SetPortal(StyleOf(value));
            g_variant_unref(value);
            g_variant_unref(reply);
        },
        new Call{this, std::string_view(method) == "ReadOne"});
}

void DesktopAppearance::State::Run(std::optional<std::string> address) {
    // GDBus delivers results and signals to the context that was the thread's default when the
    // call was made. Without this they would go to the global default context, which this loop
    // does not run.
    g_main_context_push_thread_default(context);
    if (!address) {
        // Settled at once, yet the loop below still runs, so the destructor ends the thread in the
        // same way in both cases.
        SetPortal(std::nullopt);
    } else {
        ++pending;
        g_dbus_connection_new_for_address(
            address->c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, cancellable,
            [](GObject*, GAsyncResult* result, gpointer data) {
                State* s = static_cast<State*>(data);
                --s->pending;
                GError* error = nullptr;
                s->bus = g_dbus_connection_new_for_address_finish(result, &error);
                if (!s->bus) {
                    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                    g_error_free(error);
                    if (!cancelled) s->SetPortal(std::nullopt);
                    return;
                }
                // The connection can succeed while Run is already draining. A subscription made
                // then would raise `pending` after the unsubscribe step has passed, and the drain
                // would never end.
                if (g_cancellable_is_cancelled(s->cancellable)) return;  // going already
                // Listening first, so a change made while the answer travels is not missed.
                ++s->pending;
                // The namespace is matched against the signal's first argument, so changes in
                // other namespaces do not reach the callback. The last argument runs once the
                // subscription is released and balances the increment above.
                s->subscription = g_dbus_connection_signal_subscribe(
                    s->bus, kPortal, kInterface, "SettingChanged", kPath, kNamespace,
                    G_DBUS_SIGNAL_FLAGS_NONE,
                    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer data) {
                        const gchar* nameSpace = nullptr;
                        const gchar* key = nullptr;
                        GVariant* value = nullptr;
                        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
                        // The two strings are borrowed from `parameters`; only `value` is a
                        // reference that must be dropped.
                        g_variant_get(parameters, "(&s&sv)", &nameSpace, &key, &value);
                        // The subscription filters by namespace alone, so the key has to be
                        // checked here.
                        if (std::string_view(nameSpace) == kNamespace &&
                            std::string_view(key) == kKey)
                            static_cast<State*>(data)->SetPortal(StyleOf(value));
                        g_variant_unref(value);
                    },
                    s, [](gpointer data) { --static_cast<State*>(data)->pending; });
                s->Read("ReadOne");
            },
            this);
    }
    g_main_loop_run(loop);
    // Going: whatever is under way ends, and its callbacks run before the state goes.
    g_cancellable_cancel(cancellable);
    // Its release notice arrives through this context too, and the drain below waits for it.
    if (subscription) g_dbus_connection_signal_unsubscribe(bus, subscription);
    while (pending > 0) g_main_context_iteration(context, TRUE);
    // Only after the drain, since a connection that was still being made may have been stored
    // during it.
    if (bus) g_object_unref(bus);
    g_main_context_pop_thread_default(context);
}

// The thread starts last, when all that Run reads is in place. With the fallback already computed,
// Current() has an answer before the bus does.
DesktopAppearance::DesktopAppearance(Handler changed) : state_(std::make_shared<State>()) {
    state_->changed = std::move(changed);
    state_->self = state_;
    state_->fallback = Fallback();
    state_->context = g_main_context_new();
    state_->loop = g_main_loop_new(state_->context, FALSE);
    state_->cancellable = g_cancellable_new();
    // Read here: the environment is not read on another thread.
    thread_ =
        std::thread([state = state_.get(), address = SessionBusAddress()] { state->Run(address); });
}

DesktopAppearance::~DesktopAppearance() {
    // The quit is queued on the context instead of called directly: if the thread has not reached
    // g_main_loop_run yet, a direct quit would be lost and the join would hang.
    g_main_context_invoke(
        state_->context,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        state_->loop);
    // Run uses the raw state pointer and all three objects below until it returns, so the join
    // comes before the releases.
    thread_.join();
    g_object_unref(state_->cancellable);
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

ui::InterfaceStyle DesktopAppearance::Current() const {
    std::lock_guard lock(state_->mutex);
    return state_->Effective();
}

bool DesktopAppearance::WaitForPortal(double seconds) const {
    std::unique_lock lock(state_->mutex);
    // True also when the portal proved absent; false means only that time ran out. If it is
    // settled already, this returns at once.
    return state_->settledChanged.wait_for(lock, std::chrono::duration<double>(seconds),
                                           [this] { return state_->portalSettled; });
}

std::optional<std::string> DesktopAppearance::SessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return std::string(a);
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
        std::filesystem::path socket = std::filesystem::path(run) / "bus";
        // The overload with an error code makes a missing or unreadable path count as no socket
        // instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_socket(socket, ec)) return "unix:path=" + socket.string();
    }
    return std::nullopt;
}

std::optional<ui::InterfaceStyle> DesktopAppearance::FromColorScheme(unsigned value) {
    if (value == 1) return ui::InterfaceStyle::kDark;
    if (value == 2) return ui::InterfaceStyle::kLight;
    // Without a preference, Effective() goes back to the fallback.
    return std::nullopt;
}

std::optional<ui::InterfaceStyle> DesktopAppearance::FromGtkSettings(
    const std::string& keyFileText) {
    GKeyFile* file = g_key_file_new();
    std::optional<ui::InterfaceStyle> style;
    if (g_key_file_load_from_data(file, keyFileText.data(), keyFileText.size(), G_KEY_FILE_NONE,
                                  nullptr)) {
        constexpr const char* kGroup = "Settings";
        GError* error = nullptr;
        // The call returns FALSE both for a stored false and for a key that is absent or
        // malformed; only the error tells them apart.
        gboolean preferDark =
            g_key_file_get_boolean(file, kGroup, "gtk-application-prefer-dark-theme", &error);
        bool saysPreference = !error;
        g_clear_error(&error);
        gchar* theme = g_key_file_get_string(file, kGroup, "gtk-theme-name", nullptr);
        // Either sign of dark wins: a stored false beside the theme "Adwaita-dark" is still dark.
        // Light needs at least one of the two keys, else the result stays empty and Fallback()
        // tries the next file.
        if (preferDark || (theme && EndsWithDark(theme))) {
            style = ui::InterfaceStyle::kDark;
        } else if (saysPreference || theme) {
            style = ui::InterfaceStyle::kLight;
        }
        g_free(theme);
    }
    g_key_file_free(file);
    return style;
}

std::vector<std::filesystem::path> DesktopAppearance::GtkSettingsFiles() {
    namespace fs = std::filesystem;
    std::vector<fs::path> dirs;
    // A relative path is ignored, as if the variable were unset.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
        dirs.emplace_back(config);
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(fs::path(home) / ".config");
    }
    const char* system = std::getenv("XDG_CONFIG_DIRS");
    std::string_view list = system && *system ? system : "/etc/xdg";
    while (!list.empty()) {
        // "/a::b:/c" yields /a and /c: the empty entry and the relative one are skipped.
        std::string_view dir = list.substr(0, list.find(':'));
        if (!dir.empty() && dir.front() == '/') dirs.emplace_back(std::string(dir));
        // The last entry has no colon after it, so its length plus one would overrun the list: 9
        // against the 8 characters of "/etc/xdg".
        list.remove_prefix(std::min(list.size(), dir.size() + 1));
    }
    std::vector<fs::path> files;
    // The directory outranks the GTK version: the user's gtk-3.0 file comes before a system
    // gtk-4.0 one.
    for (const auto& dir : dirs)
        for (const char* gtk : {"gtk-4.0", "gtk-3.0"}) files.push_back(dir / gtk / "settings.ini");
    files.emplace_back("/etc/gtk-3.0/settings.ini");
    return files;
}

ui::InterfaceStyle DesktopAppearance::Fallback() {
    for (const auto& file : GtkSettingsFiles()) {
        std::ifstream in(file);
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        // The first file with an opinion ends the search, so a file that says light hides a dark
        // GTK_THEME.
        if (auto style = FromGtkSettings(text.str())) return *style;
    }
    if (const char* theme = std::getenv("GTK_THEME"); theme && EndsWithDark(theme))
        return ui::InterfaceStyle::kDark;
    return ui::InterfaceStyle::kLight;
}

}  // namespace host
