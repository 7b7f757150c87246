// SoundFont 2 and DLS files as the library opens them (the reader tells them apart by their
// bytes; fuzz_sf2 and fuzz_dls run it on the seeds of one format each, so that each corpus grows
// along its own format): the preset list, the full model, every preset's
// samples and the zone lookup the audio thread makes.
#include "FuzzEntryPoint.h"
#include "FuzzSupport.h"
#include "SoundFont.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const orkfuzz::MemorySource source (data, size);
    std::string message;

    ork::SoundFont::listPresets (source, message);

    if (const auto model = ork::SoundFont::parse (source, message))
    {
        int zones[ork::SoundFont::maxZoneMatches];

        for (int p = 0; p < (int) model->getPresets().size(); ++p)
        {
            if (model->loadPresetSamples (p, message))
                for (const float key : { 0.0f, 60.5f, 127.0f, -3.0f, 300.0f })
                    model->findZones (p, key, zones);
        }

        model->getSample (-1);
        model->getSample ((int) model->getSamples().size());
    }

    return 0;
}
