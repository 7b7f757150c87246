/*
 * Stands in for a real screen: it answers the tutorial's questions from public fields that a test
 * sets, and counts or stores the requests a test checks later. The target maps and the live set
 * start empty, so steps use the rectangles of their script until a test fills them in.
 */
#pragma once

#include "bxjuce/tutorial/BxTutorialHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>
#include <vector>

/** A screen stand-in that records what the tutorial asks of it. */
class FakeTutorialHost : public bxjuce::BxTutorialHost
{
public:
    explicit FakeTutorialHost (juce::String layoutKey = "desktop", bool standalone = false)
        : layout (std::move (layoutKey)), standaloneHost (standalone)
    {
        /* Reads the member, since layoutKey has been moved from by now. A screen of exactly the
           canvas size gives a design scale of 1, so script rectangles equal component bounds. */
        const auto canvas = getTutorialDesignBounds (layout);
        screen.setSize (canvas.getWidth(), canvas.getHeight());
    }

    juce::Component* getTutorialComponent() override { return &screen; }
    juce::String getTutorialLayout() override { return layout; }

    juce::Rectangle<int> getTutorialDesignBounds (const juce::String& key) override
    {
        if (key == "portrait")  return { 0, 0, 320, 568 };
        if (key == "landscape") return { 0, 0, 568, 320 };
        return { 0, 0, 1024, 768 };
    }

    juce::String getTutorialLanguage() override { return language; }
    bool isStandaloneHost() override { ++standaloneQuestions; return standaloneHost; }

    void applyTutorialProgram (const bxjuce::BxTutorialProgram& program) override
    {
        appliedFactoryIndex = program.factoryIndex;
        programActive = true;
        ++applied;
    }

    void restoreProgramAfterTutorial() override { programActive = false; ++restored; }
    bool isTutorialProgramActive() override { return programActive; }
    juce::String getCurrentPlace() override { return "main"; }
    void showTutorialPage (const juce::String& page) override { pagesShown.push_back (page); }
    void goToPlace (const juce::String&) override {}

    juce::Rectangle<int> getTargetHighlightBounds (const juce::String& id) override
    {
        /* An id without an entry gives an empty rectangle, meaning that the control is not on the
           screen at the moment. */
        const auto it = highlightTargets.find (id);
        return it != highlightTargets.end() ? it->second : juce::Rectangle<int>();
    }

    juce::Rectangle<int> getTargetCardBounds (const juce::String& id) override
    {
        const auto it = cardTargets.find (id);
        return it != cardTargets.end() ? it->second : juce::Rectangle<int>();
    }

    /* Kept apart from highlightTargets so that a test can declare a step's control live while its
       bounds are missing. */
    bool hasLiveTarget (const juce::String& id) override { return liveTargets.count (id) > 0; }

    void tutorialStepShown() override { ++stepShownCalls; }

    juce::Component screen;
    juce::String layout;
    juce::String language { "en" };
    bool standaloneHost = false;
    bool programActive = false;
    int standaloneQuestions = 0, applied = 0, restored = 0, stepShownCalls = 0;
    /* Stays at -2 until a program is applied, which tells "none yet" from factory index 0. */
    int appliedFactoryIndex = -2;
    std::vector<juce::String> pagesShown;
    std::map<juce::String, juce::Rectangle<int>> highlightTargets, cardTargets;
    std::set<juce::String> liveTargets;
};
