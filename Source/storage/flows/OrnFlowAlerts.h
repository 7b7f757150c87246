#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The alerts that the program flows show. Texts are handed over in English; the
    implementation passes titles, messages and button texts through the localised strings. */
class OrnFlowAlerts
{
public:
    /** An open progress alert. It may be closed by the user at any time; the calls then do
        nothing. */
    class Progress
    {
    public:
        virtual ~Progress() = default;
        virtual void setProgress (double value) = 0;
        virtual void close() = 0;
    };

    virtual ~OrnFlowAlerts() = default;

    /** What a change to the bank says while a tutorial protects it. */
    static constexpr const char* protectedTitle = "Programs are protected";
    static constexpr const char* protectedMessage = "The programs cannot be written, reordered or imported while the tutorial's program is playing.";

    /** A failure, with the single button "OK". */
    virtual void showError (const juce::String& title, const juce::String& message) = 0;

    /** A question: pressing the k-th button (counted from 1) calls onResult with k. */
    virtual void ask (const juce::String& title, const juce::String& message,
                      const juce::StringArray& buttons, std::function<void (int)> onResult) = 0;

    /** The question that WRITE asks before it overwrites a program: "Yes" calls onResult with
        1, "No" with 2. */
    virtual void confirm (const juce::String& title, const juce::String& message, std::function<void (int)> onResult)
    {
        ask (title, message, { "Yes", "No" }, std::move (onResult));
    }

    /** A progress bar with the button "Cancel", which closes it and calls onCancel. */
    virtual std::shared_ptr<Progress> showProgress (const juce::String& title, const juce::String& message,
                                                    std::function<void()> onCancel) = 0;
};
