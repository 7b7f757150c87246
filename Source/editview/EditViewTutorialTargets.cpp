/*
 * Ties the tour's step ids to functions that look up the controls to outline. The small builders
 * below capture roles, parameter numbers or label texts rather than components, so one static
 * table serves any view and a lookup sees the pages as they are at that moment. A lookup gives
 * either all of its controls or none: one missing or hidden control empties the result.
 */
#include "editview/EditViewTutorialTargets.h"

#include "lists/OrnProgramListLayout.h"
#include "settings/OrnRaspiAudioSettingsLSComponent.h"
#include "settings/OrnSettingsComponentBase.h"

namespace
{
using Role = EditViewTutorialTargets::Role;
using Finder = EditViewTutorialTargets::Finder;
using Found = juce::Array<juce::Component*>;
using Slot = OrnSettingsComponentBase::Slot;

// Parameters the tour shows on the panel: source 1's oscillator wave, its breath-to-filter
// amount and the reverb's mix.
constexpr int vcoWave = 2, breathToVcf = 28, reverbMix = 120;

OrnSettingsComponentBase* settingsOf (const OrnMainLargeComponent& view)
{
    // Null both when no settings page is open and when the component is of another type; callers
    // must test for it.
    return dynamic_cast<OrnSettingsComponentBase*> (view.getSettingsComponent());
}

OrnRaspiAudioSettingsLSComponent* audioPageOf (const OrnMainLargeComponent& view)
{
    auto* settings = settingsOf (view);
    return settings != nullptr ? settings->getStandaloneAudioPage() : nullptr;
}

/** Whether the control and every parent up to the view are visible: on screen whenever the
    view is, which the tour asks also of a view that is not yet in a window. */
bool shownIn (const OrnMainLargeComponent& view, const juce::Component* c)
{
    // A null control, or one outside this view, runs the loop to null and gives false. The view's
    // own visibility is not looked at.
    for (; c != nullptr && c != &view; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return c == &view;
}

/** Every control found and shown, or nothing. */
Found allShown (const OrnMainLargeComponent& view, std::initializer_list<juce::Component*> controls)
{
    Found found;
    for (auto* c : controls)
    {
        // Controls already gathered are dropped as well, so an outline never surrounds half a
        // group.
        if (! shownIn (view, c))
            return {};
        found.add (c);
    }
    return found;
}

Finder panel (std::initializer_list<Role> roles)
{
    // The roles are copied into a vector because an initializer list's storage does not outlive
    // the call, while the returned function does.
    return [list = std::vector<Role> (roles)] (const OrnMainLargeComponent& view)
    {
        Found found;
        for (auto role : list)
        {
            auto* c = view.findRole (role);
            if (! shownIn (view, c))
                return Found();
            found.add (c);
        }
        return found;
    };
}

Finder knob (int parameter)
{
    return [parameter] (const OrnMainLargeComponent& view)
    {
        return allShown (view, { view.findBound (OrnMainLargeComponent::Kind::knob, parameter) });
    };
}

/** A control of the settings page, while the audio page does not cover it. */
Finder settingsSlot (Slot slot)
{
    return [slot] (const OrnMainLargeComponent& view)
    {
        auto* settings = settingsOf (view);
        // An open audio page lies over these controls although they may still report themselves
        // visible, so the visibility test alone would not rule them out.
        if (settings == nullptr || settings->getStandaloneAudioPage() != nullptr)
            return Found();
        return allShown (view, { settings->getSlot (slot) });
    };
}

Finder audioRows (std::initializer_list<const char*> labels)
{
    // Only the pointers are copied, so the labels must be string literals or text that lives as
    // long as the table.
    return [list = std::vector<const char*> (labels)] (const OrnMainLargeComponent& view)
    {
        Found found;
        for (auto* text : list)
        {
            auto* c = EditViewTutorialTargets::findAudioRow (view, text);
            if (! shownIn (view, c))
                return Found();
            found.add (c);
        }
        return found;
    };
}

Finder audioClose()
{
    return [] (const OrnMainLargeComponent& view)
    {
        auto* page = audioPageOf (view);
        return page != nullptr ? allShown (view, { &page->getCloseButton() }) : Found();
    };
}

Finder listClose()
{
    return [] (const OrnMainLargeComponent& view)
    {
        auto* list = dynamic_cast<OrnProgramListLayout*> (view.getProgramList());
        return list != nullptr ? allShown (view, { list->findRole (OrnProgramListLayout::Role::close) }) : Found();
    };
}
} // namespace

const std::vector<EditViewTutorialTargets::Target>& EditViewTutorialTargets::all()
{
    // Built on the first call and kept until the program ends, so pointers into it stay valid. The
    // entries for step-6 and step-13 hold an empty function, which throws when called: look at
    // baseTarget before calling controls.
    static const std::vector<Target> targets {
        { "step-2",  panel ({ Role::settings }) },
        { "step-3",  settingsSlot (Slot::audioDeviceButton) },
        { "step-4",  audioRows ({ "device type", "device:" }) },
        { "step-5",  audioRows ({ "sample rate" }) },
        { "step-6",  {}, "buffer-size" },
        { "step-7",  audioRows ({ "midi input" }) },
        { "step-8",  audioClose() },
        { "step-9",  settingsSlot (Slot::breathCcCombo) },
        { "step-10", settingsSlot (Slot::closeButton) },
        { "step-11", panel ({ Role::programDown, Role::programUp }) },
        { "step-12", panel ({ Role::programList }) },
        { "step-13", {}, "preset-list" },
        { "step-14", listClose() },
        { "step-15", knob (vcoWave) },
        { "step-16", knob (breathToVcf) },
        { "step-17", knob (reverbMix) },
    };
    return targets;
}

// Null means the step has no entry here. The pointer refers to the static table and must not be
// deleted.
const EditViewTutorialTargets::Target* EditViewTutorialTargets::find (const juce::String& stepId)
{
    for (const auto& target : all())
        if (stepId == target.stepId)
            return &target;
    return nullptr;
}

juce::Component* EditViewTutorialTargets::findAudioRow (const OrnMainLargeComponent& view, const juce::String& labelText)
{
    auto* page = audioPageOf (view);
    // Null also when the page is open but has no matching row, which the visibility test then
    // turns into an empty result.
    return page != nullptr ? OrnRaspiAudioSettingsLSComponent::findLabelledControl (page->getDeviceSelector(), labelText) : nullptr;
}

juce::Rectangle<int> EditViewTutorialTargets::audioPageControls (const OrnMainLargeComponent& view)
{
    auto* page = audioPageOf (view);
    if (page == nullptr || page->getDeviceSelector() == nullptr)
        return {};

    juce::Rectangle<int> area;
    // A named std::function, since the lambda has to call itself; it captures by reference and is
    // used only within this method.
    std::function<void (juce::Component&)> gather = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // Skips everything inside a hidden child too, because its children are not on screen
            // either.
            if (! child->isVisible())
                continue;

            if (dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr
                || dynamic_cast<juce::ListBox*> (child) != nullptr || dynamic_cast<juce::Slider*> (child) != nullptr)
            {
                // A child's bounds are relative to its parent, so the conversion to view
                // coordinates starts from the parent, not from the child.
                const auto bounds = view.getLocalArea (child->getParentComponent(), child->getBounds());
                // The first control sets the area and later ones widen it: x 10 to 30 joined with
                // x 50 to 70 gives 10 to 70, the gap included.
                area = area.isEmpty() ? bounds : area.getUnion (bounds);
            }
            else
            {
                // Only a component that is not itself one of these controls is searched, so the
                // inner parts of a combo box or list are not counted separately.
                gather (*child);
            }
        }
    };

    gather (*page->getDeviceSelector());
    return area;
}
