#include "editview/EditViewTutorialTargets.h"

namespace
{
using Role = EditViewTutorialTargets::Role;
using Control = EditViewTutorialTargets::Control;

Control byRole (Role role) { return { role, -1 }; }
Control knobOf (int parameter) { return { Role::none, parameter }; }

// Parameters the tour shows on the panel: source 1's oscillator wave, its breath-to-filter
// amount and the reverb's mix.
constexpr int vcoWave = 2, breathToVcf = 28, reverbMix = 120;
} // namespace

const std::vector<EditViewTutorialTargets::Target>& EditViewTutorialTargets::all()
{
    static const std::vector<Target> targets {
        { "step-2",  { byRole (Role::settings) }, nullptr },
        { "step-6",  {}, "buffer-size" },
        { "step-11", { byRole (Role::programDown), byRole (Role::programUp) }, nullptr },
        { "step-12", { byRole (Role::programList) }, nullptr },
        { "step-13", {}, "preset-list" },
        { "step-15", { knobOf (vcoWave) }, nullptr },
        { "step-16", { knobOf (breathToVcf) }, nullptr },
        { "step-17", { knobOf (reverbMix) }, nullptr },
    };
    return targets;
}

const EditViewTutorialTargets::Target* EditViewTutorialTargets::find (const juce::String& stepId)
{
    for (const auto& target : all())
        if (stepId == target.stepId)
            return &target;
    return nullptr;
}
