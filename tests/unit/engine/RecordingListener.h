/*
 * Turns the engine's listener callbacks into lines of text that tests compare with expected
 * sequences, and ties a listener's registration to a scope. Callbacks with an index append it
 * after a space, as in "parameterChanged 7", and count relies on that space to tell a name from
 * its arguments. Tests declare the engine and the listener first and the registration last, so
 * that it is undone while both still exist.
 */
#pragma once

#include "OrnEngine.h"

#include <string>
#include <vector>

/** Keeps every callback it receives as a line of text, in order, so tests can compare the whole
    sequence of notifications at once. */
struct RecordingListener : OrnManagerListener
{
    std::vector<std::string> calls;

    void record (const std::string& name) { calls.push_back (name); }
    void record (const std::string& name, int a) { calls.push_back (name + " " + std::to_string (a)); }

    void parameterChanged (int i) override               { record ("parameterChanged", i); }
    void parameterShown (int i) override                 { record ("parameterShown", i); }
    void currentProgramChanged() override                { record ("currentProgramChanged"); }
    void programListChanged() override                   { record ("programListChanged"); }
    void programChanged (int n) override                 { record ("programChanged", n); }
    void programStored (int n) override                  { record ("programStored", n); }
    /* The value is written the way juce::String prints a float, so expected lines must use that
       same form. */
    void systemSettingChanged (int i, float v) override  { record ("systemSettingChanged " + std::to_string (i) + " " + juce::String (v).toStdString()); }
    void systemSettingShown (int i) override             { record ("systemSettingShown", i); }
    void remoteDeviceRejected() override                 { record ("remoteDeviceRejected"); }
    void remoteConnected() override                      { record ("remoteConnected"); }
    void remoteDisconnected() override                   { record ("remoteDisconnected"); }
    void midiDevicesChanged() override                   { record ("midiDevicesChanged"); }
    void pendingChangesFlushed() override                { record ("pendingChangesFlushed"); }

    int count (const std::string& name) const
    {
        int n = 0;
        /* Matches the bare name or the name followed by a space: "programChanged" counts
           "programChanged 3", but a longer name that merely starts the same way is not counted. */
        for (auto& c : calls)
            if (c == name || c.rfind (name + " ", 0) == 0)
                ++n;
        return n;
    }
};

/** Registers a listener for the lifetime of a test scope. */
struct ScopedRegistration
{
    /* Only references are kept, so the engine and the listener must both outlive this object. */
    ScopedRegistration (OrnEngine& e, OrnManagerListener& l) : engine (e), listener (l) { engine.addListener (&listener); }
    ~ScopedRegistration() { engine.removeListener (&listener); }

    OrnEngine& engine;
    OrnManagerListener& listener;
};
