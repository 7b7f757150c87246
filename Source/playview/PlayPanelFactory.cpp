#include "playview/PlayPanel.h"

// The instrument panel is not part of this build yet: the play view shows its rack under an
// empty panel area.
std::unique_ptr<PlayPanel> createPlayPanel (ORNAudioProcessor&)
{
    return nullptr;
}
