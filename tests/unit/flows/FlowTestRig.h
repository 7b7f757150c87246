/*
 * Lets the flows run without windows, real dialogs or the user's own files. A flow gets everything
 * through the context: it asks the fakes, which store the callback, and the test later plays the
 * user by calling choose(), cancel() or answer(). Results then show in the engine, in the
 * assignments map, in the counters and in the scratch folder. Work from other threads waits in a
 * queue until the test pumps it on its own thread.
 */
#pragma once

#include "OrnEngine.h"
#include "OrnUserBank.h"
#include "OrnFlowContext.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

/** Stands in for the operating system's dialog: remembers what was asked and lets the test
    answer, as the user would, later. */
struct FakeChooser : OrnFileChooser
{
    void browse (const Request& request, Completion completion) override
    {
        requests.push_back (request);
        pending = std::move (completion);   // a new chooser replaces the open one
    }

    // Patterns must match a key exactly; without one the result is an empty file, meaning no known
    // start folder.
    juce::File getStartFolder (const juce::String& patterns) const override
    {
        const auto found = startFolders.find (patterns);
        return found != startFolders.end() ? found->second : juce::File();
    }

    bool isOpen() const { return pending != nullptr; }

    void choose (const juce::File& file)
    {
        // The completion is taken out and pending cleared before the call, because the completion
        // may open the next chooser. Clearing afterwards would throw that one away. The explicit
        // nullptr is needed since a moved-from std::function has no defined content.
        auto completion = std::move (pending);
        pending = nullptr;
        ASSERT_TRUE (completion != nullptr) << "no chooser is open";
        completion (file);
    }

    // An empty file is how a completion learns that nothing was chosen.
    void cancel() { choose (juce::File()); }

    std::vector<Request> requests;
    Completion pending;
    std::map<juce::String, juce::File> startFolders;   ///< by patterns, where the system's dialog would start
};

/** Records the alerts; questions wait for the test's answer. */
struct FakeAlerts : OrnFlowAlerts
{
    struct Question { juce::String title, message; juce::StringArray buttons; std::function<void (int)> onResult; };

    struct FakeProgress : Progress
    {
        void setProgress (double v) override { values.push_back (v); }
        void close() override { closed = true; }
        std::vector<double> values;
        bool closed = false;
        std::function<void()> onCancel;
    };

    void showError (const juce::String& title, const juce::String& message) override { errors.push_back ({ title, message }); }

    void ask (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
              std::function<void (int)> onResult) override
    {
        questions.push_back ({ title, message, buttons, std::move (onResult) });
    }

    std::shared_ptr<Progress> showProgress (const juce::String& title, const juce::String& message,
                                            std::function<void()> onCancel) override
    {
        progressTitle = title;
        progressMessage = message;
        // The test and the flow share this object, so values and closed can be read after the flow
        // has let go of it. A second call replaces it.
        progress = std::make_shared<FakeProgress>();
        progress->onCancel = std::move (onCancel);
        return progress;
    }

    /** Presses button k of the newest open question. */
    void answer (int k)
    {
        // Buttons count from 1, so with { "OK", "Cancel" } an answer of 2 cancels. The question
        // leaves the list before its callback runs, since the callback may ask the next one.
        ASSERT_FALSE (questions.empty()) << "no question is open";
        auto q = questions.back();
        answered.push_back (q);
        questions.pop_back();
        q.onResult (k);
    }

    std::vector<std::pair<juce::String, juce::String>> errors;
    std::vector<Question> questions, answered;
    std::shared_ptr<FakeProgress> progress;
    juce::String progressTitle, progressMessage;
};

/** Work that other threads post for the message thread, run when the test pumps. */
struct PostedWork
{
    void post (std::function<void()> work)
    {
        const std::lock_guard<std::mutex> g (m);
        items.push_back (std::move (work));
    }

    // Runs queued work one item at a time until the condition holds. The lock is released before
    // an item runs, so that the item may post more. The time limit is looked at only when the
    // queue is empty; false means it passed with the condition still unmet.
    bool pumpUntil (const std::function<bool()>& condition, int maxMs = 60000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (uint32_t) maxMs;
        while (! condition())
        {
            std::function<void()> work;
            {
                const std::lock_guard<std::mutex> g (m);
                if (! items.empty())
                {
                    work = std::move (items.front());
                    items.pop_front();
                }
            }
            if (work)
                work();
            else if (juce::Time::getMillisecondCounter() > end)
                return false;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    std::mutex m;
    std::deque<std::function<void()>> items;
};

/** A scratch folder of its own, an engine, its user bank in that folder and the fakes. */
struct FlowRig
{
    FlowRig()
    {
        const auto base = juce::SystemStats::getEnvironmentVariable ("ORK_TEST_TMP",
                                                                     juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
        // The random name keeps tests that run at the same time out of each other's files.
        scratch = juce::File (base).getChildFile ("flows-" + juce::Uuid().toString());
        for (auto* sub : { "data", "tmp", "cwd", "out" })
            scratch.getChildFile (sub).createDirectory();
        // The bank was constructed on the general temporary folder; this must come before anything
        // is saved.
        userBank.setDataFolder (scratch.getChildFile ("data"));

        // Reading a program without an entry adds an empty one to the map. The lambdas here
        // capture this, so a rig must stay where it was built.
        context.getAssignment = [this] (int program) { return assignments[program]; };
        context.setAssignment = [this] (int program, const ProgramFile::Assignment& a) { assignments[program] = a; };
        context.saveStateIfStandalone = [this] { ++stateSaves; };
        context.refreshList = [this] { ++refreshes; };
        context.post = [this] (std::function<void()> work) { posted.post (std::move (work)); };
        // Months count from 0, so 11 is December: export names carry "15 Dec 2026 14-03-05".
        context.now = [] { return juce::Time (2026, 11, 15, 14, 3, 5, 0, true); };
        context.temporaryRoot = scratch.getChildFile ("tmp");
        context.workingFolder = scratch.getChildFile ("cwd");
    }

    ~FlowRig() { scratch.deleteRecursively(); }

    std::vector<uint8_t> bank() const { return { engine.getBankData(), engine.getBankData() + OrnEngine::bankSize }; }

    /** Every file below the scratch folder, by path relative to it. */
    juce::StringArray filesBelowScratch() const
    {
        juce::StringArray paths;
        for (const auto& f : scratch.findChildFiles (juce::File::findFiles, true))
            paths.add (f.getRelativePathFrom (scratch));
        // Sorted because the file system returns entries in no fixed order.
        paths.sort (false);
        return paths;
    }

    void edit (const std::function<void (OrnEngine&)>& fn)
    {
        const OrnEngine::EditLock::ScopedLockType guard (engine.getEditLock());
        fn (engine);
    }

    juce::File scratch;
    OrnEngine engine;
    // Built from engine, so it must be declared after it.
    OrnUserBank userBank { engine, juce::File::getSpecialLocation (juce::File::tempDirectory), {} };
    FakeChooser chooser;
    FakeAlerts alerts;
    PostedWork posted;
    std::map<int, ProgramFile::Assignment> assignments;
    int stateSaves = 0, refreshes = 0;
    OrnFlowContext context { engine, userBank, chooser, alerts, {}, {}, {}, {}, {}, {}, {}, {}, {} };
};
