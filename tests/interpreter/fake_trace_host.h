// Editor windows and a trace host without a screen. Windows record what the debugger shows
// them; the window of a traced call plays a script of the keys a user would press in it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/debug_session.h"
#include "interpreter/fun_rec.h"
#include "interpreter/output.h"
#include "platform/dataset/data_set.h"

namespace fake_trace {

// The function keys of an editor window, and closing it.
enum class Key { F9Begin, F8Step, F7Trace, F5Continue, F6End, Close };

// "F9 F8 F5 close" as keys.
inline std::vector<Key> KeysOf(const std::string& text) {
    std::vector<Key> keys;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        if (word == "F9")
            keys.push_back(Key::F9Begin);
        else if (word == "F8")
            keys.push_back(Key::F8Step);
        else if (word == "F7")
            keys.push_back(Key::F7Trace);
        else if (word == "F5")
            keys.push_back(Key::F5Continue);
        else if (word == "F6")
            keys.push_back(Key::F6End);
        else if (word == "close")
            keys.push_back(Key::Close);
        else
            ADD_FAILURE() << "unknown key " << word;
    }
    return keys;
}

class FakeWindow final : public DebugWindow {
public:
    FakeWindow(Tfun_rec* entry, bool tracedCall)
        : name(entry->name), session(entry, this, tracedCall) {}

    void PrintText(const std::string& text) override { printed += text + "\n"; }
    void PrintInteger(std::int64_t value) override { printed += std::to_string(value) + "\n"; }
    void MessageText(const std::string& text) override { printed += "msg:" + text + "\n"; }
    void ResultPage(const std::string& caption, const dataset::DataSet&) override {
        printed += caption + "\n";
    }
    // The pass of the event loop a print makes: what the user does while the program runs.
    void ProcessEvents() override {
        ++event_passes;
        if (on_events) on_events(event_passes);
    }

    std::function<void(int pass)> on_events;
    int event_passes = 0;
    std::string name;
    std::string printed;
    std::vector<std::int32_t> shown_lines;  // every line the editor was moved to
    bool hidden = false;
    bool closed = false;
    DebugSession session;
};

class FakeTraceHost final : public TraceHost {
public:
    FakeTraceHost() : m_install(this) {}
    FakeTraceHost(const FakeTraceHost&) = delete;
    FakeTraceHost& operator=(const FakeTraceHost&) = delete;

    // A top-level editor tab of the entry, driven by the test itself.
    FakeWindow& openTab(Tfun_rec* entry) { return addWindow(entry, false); }

    // The keys for the next traced call's window; scripts are used in the order the windows
    // open. A script must leave its window closed.
    void scriptNextCallee(const std::string& keys) { m_scripts.push_back(KeysOf(keys)); }
    bool scriptsUsed() const { return m_scripts.empty(); }

    // What the host was asked to do, in order: "open p2", "hide t", "modal p2", "line p2 3",
    // "close p2", "show t", "end t", and "refused p2" for a close refused while debugging.
    std::vector<std::string> events;

    // The window opened last, closed or not.
    FakeWindow& lastOpened() { return *m_windows.back(); }

    FakeWindow* windowOf(const std::string& name) {
        for (const auto& w : m_windows)
            if (w->name == name && !w->closed) return w.get();
        return nullptr;
    }

    void press(FakeWindow& window, Key key) {
        DebugSession& session = window.session;
        switch (key) {
            case Key::F9Begin:
                if (!session.debugging()) session.Begin();
                break;
            case Key::F8Step:
                if (session.debugging()) session.Step();
                break;
            case Key::F7Trace:
                if (session.debugging()) session.Trace();
                break;
            case Key::F5Continue:
                if (session.debugging()) session.Continue();
                break;
            case Key::F6End:
                if (session.debugging()) session.End();
                break;
            case Key::Close:
                if (session.debugging())
                    events.push_back("refused " + window.name);
                else
                    CloseWindow(&window);
                break;
        }
    }

    DebugWindow* OpenProgramWindow(Tfun_rec* entry) override {
        events.push_back("open " + entry->name);
        return &addWindow(entry, entry->caller != nullptr);
    }

    void ShowModal(DebugWindow* window) override {
        FakeWindow& w = fake(window);
        events.push_back("modal " + w.name);
        if (m_scripts.empty()) {
            ADD_FAILURE() << "no script for the window of " << w.name;
        } else {
            const std::vector<Key> keys = std::move(m_scripts.front());
            m_scripts.pop_front();
            for (Key key : keys) {
                if (w.closed) break;
                press(w, key);
            }
        }
        if (!w.closed) {
            ADD_FAILURE() << "the script left the window of " << w.name << " open";
            if (w.session.debugging()) w.session.End();
            if (!w.closed) CloseWindow(window);
        }
    }

    void CloseWindow(DebugWindow* window) override {
        FakeWindow& w = fake(window);
        events.push_back("close " + w.name);
        w.closed = true;
        w.session.WindowClosed();
    }
    void HideWindow(DebugWindow* window) override {
        fake(window).hidden = true;
        events.push_back("hide " + fake(window).name);
    }
    void ShowNormal(DebugWindow* window) override {
        fake(window).hidden = false;
        events.push_back("show " + fake(window).name);
    }
    void ShowLine(DebugWindow* window, std::int32_t line) override {
        fake(window).shown_lines.push_back(line);
        events.push_back("line " + fake(window).name + " " + std::to_string(line));
    }
    void EndDebug(DebugWindow* window) override {
        events.push_back("end " + fake(window).name);
        fake(window).session.End();
    }

private:
    FakeWindow& addWindow(Tfun_rec* entry, bool tracedCall) {
        m_windows.push_back(std::make_unique<FakeWindow>(entry, tracedCall));
        return *m_windows.back();
    }
    static FakeWindow& fake(DebugWindow* window) { return *static_cast<FakeWindow*>(window); }

    std::deque<std::vector<Key>> m_scripts;
    std::vector<std::unique_ptr<FakeWindow>> m_windows;
    // Last, so the host goes out of use before its windows go.
    TraceHostInstall m_install;
};

}  // namespace fake_trace
