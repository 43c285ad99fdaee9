/*
 * Gives a test a D-Bus session of its own. One class starts a dbus-daemon as a child process and
 * reads its address through a pipe; the other connects there and answers settings reads from a
 * thread running its own GLib main loop. The bus must be built first and destroyed last, since the
 * portal's connection runs through it. The test thread changes the colour scheme while the loop
 * thread answers calls, so that shared value is atomic. A daemon that doesn't start shows as an
 * empty address, a failed connection as Running() being false.
 */
#pragma once

// A private session bus (its own dbus-daemon, which starts no services) and a stand-in for the
// desktop's settings portal on it, answering "color-scheme" of "org.freedesktop.appearance".
//   test::PrivateBus bus;                   // DBUS_SESSION_BUS_ADDRESS names it meanwhile
//   test::FakePortal portal(bus.Address(), 1);   // prefers dark
//   portal.Change(2);                       // now light, told with SettingChanged

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/platform/core/TempDir.h"

namespace test {

class PrivateBus {
  public:
    PrivateBus() {
        std::ofstream(dir_.path() / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << dir_.path().string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            std::string config = "--config-file=" + (dir_.path() / "bus.conf").string();
            // With --nofork the daemon keeps the process id that fork returned, so the
            // destructor's signal reaches it. Its address goes to descriptor 1, which is now the
            // pipe.
            execlp("dbus-daemon", "dbus-daemon", config.c_str(), "--nofork", "--nopidfile",
                   "--print-address=1", static_cast<char*>(nullptr));
            // Reached only when exec fails; _exit skips the exit handlers inherited from the test
            // process.
            _exit(127);
        }
        // The parent must drop its write end, or the read below would never see end of file when
        // the child dies without printing an address.
        close(out[1]);
        char buffer[512];
        std::string line;
        ssize_t n;
        // The address may come in pieces, so reading goes on until a newline or the end of the
        // pipe. If the daemon never started, line stays empty and so does the address.
        while (line.find('\n') == std::string::npos &&
               (n = read(out[0], buffer, sizeof buffer)) > 0)
            line.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        address_ = line.substr(0, line.find('\n'));
        env_.emplace("DBUS_SESSION_BUS_ADDRESS", address_);
    }
    ~PrivateBus() {
        // pid_ is -1 if the pipe or the fork failed, and kill(-1) would signal every process it
        // may. waitpid reaps the daemon before dir_, which holds its socket, is destroyed.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& Address() const { return address_; }

  private:
    core::testing::TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
    std::optional<core::testing::ScopedEnv> env_;
};

class FakePortal {
  public:
    // `older`: a portal from before ReadOne, whose Read wraps the value in one variant more.
    FakePortal(const std::string& address, unsigned scheme, bool older = false)
        : scheme_(scheme), older_(older) {
        context_ = g_main_context_new();
        loop_ = g_main_loop_new(context_, FALSE);
        bus_ = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        if (!bus_) return;
        std::string xml =
            "<node><interface name='org.freedesktop.portal.Settings'>"
            "<method name='Read'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='v' direction='out'/></method>";
        // GDBus itself rejects a method missing from this description, so Call needs no code to
        // refuse ReadOne for an older portal.
        if (!older_)
            xml +=
                "<method name='ReadOne'><arg type='s' direction='in'/><arg type='s' "
                "direction='in'/><arg type='v' direction='out'/></method>";
        xml +=
            "<signal name='SettingChanged'><arg type='s'/><arg type='s'/><arg type='v'/>"
            "</signal></interface></node>";
        info_ = g_dbus_node_info_new_for_xml(xml.c_str(), nullptr);
        std::atomic<bool> ready = false;
        thread_ = std::thread([this, &ready] {
            // GDBus delivers an object's calls to the context that is the thread default at
            // registration, so this push has to come first for Call to run on this thread.
            g_main_context_push_thread_default(context_);
            static const GDBusInterfaceVTable vtable = {&FakePortal::Call, nullptr, nullptr, {}};
            g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop",
                                              info_->interfaces[0], &vtable, this, nullptr,
                                              nullptr);
            // The name is requested after the object is registered, so a client that finds the
            // name finds the object too.
            GVariant* reply = g_dbus_connection_call_sync(
                bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            if (reply) g_variant_unref(reply);
            // ready lives on the constructor's stack; the constructor waits for this store, and
            // the thread doesn't touch it afterwards.
            ready = true;
            g_main_loop_run(loop_);
            g_main_context_pop_thread_default(context_);
        });
        while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakePortal() {
        if (thread_.joinable()) {
            // A direct g_main_loop_quit made after ready was set but before g_main_loop_run would
            // be lost, and join would wait forever. A callback queued on the context is kept until
            // the loop runs.
            g_main_context_invoke(
                context_,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                loop_);
            thread_.join();
        }
        if (bus_) {
            g_dbus_connection_close_sync(bus_, nullptr, nullptr);
            g_object_unref(bus_);
        }
        if (info_) g_dbus_node_info_unref(info_);
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }
    bool Running() const { return bus_ && thread_.joinable(); }
    void Change(unsigned scheme) {
        // Stored before the signal goes out, so a client that reads again on hearing it gets the
        // new value.
        scheme_ = scheme;
        g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop",
                                      "org.freedesktop.portal.Settings", "SettingChanged",
                                      g_variant_new("(ssv)", "org.freedesktop.appearance",
                                                    "color-scheme", g_variant_new_uint32(scheme)),
                                      nullptr);
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }
    int Reads() const { return reads_; }

  private:
    static void Call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                     gpointer data) {
        auto* self = static_cast<FakePortal*>(data);
        // Counts requests for other settings as well, since it runs before the check.
        ++self->reads_;
        const gchar* nameSpace = nullptr;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(&s&s)", &nameSpace, &key);
        if (std::string(nameSpace) != "org.freedesktop.appearance" ||
            std::string(key) != "color-scheme") {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return;
        }
        GVariant* value = g_variant_new_uint32(self->scheme_);
        // For scheme 1, ReadOne answers a variant holding uint32 1, while Read answers a variant
        // holding a variant holding uint32 1, whatever older_ says.
        if (std::string(method) == "Read") value = g_variant_new_variant(value);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
    }

    std::atomic<unsigned> scheme_;
    bool older_;
    std::atomic<int> reads_ = 0;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* bus_ = nullptr;
    GDBusNodeInfo* info_ = nullptr;
    std::thread thread_;
};

}  // namespace test
