/*
 * Turns a section number into a newly made editor, which the caller then owns. Callers get a base
 * class pointer and so need none of the concrete editor headers included here.
 */
#include "OrnSectionEditors.h"

#include "OrnMobileBreathEditor.h"
#include "OrnMobileFxEditor.h"
#include "OrnMobileMasterEditor.h"
#include "OrnMobileMeterEditor.h"
#include "OrnMobileVcaEditor.h"
#include "OrnMobileVcfEditor.h"
#include "OrnMobileVcoEditor.h"
#include "OrnMobileVibEffEditor.h"

std::unique_ptr<OrnControlBindingBase> createSectionEditor (int section, ORNAudioProcessor& processor, int page)
{
    switch (section)
    {
        case 0: return std::make_unique<OrnMobileVcoEditor> (processor, page);
        case 1: return std::make_unique<OrnMobileVcfEditor> (processor, page);
        case 2: return std::make_unique<OrnMobileVcaEditor> (processor, page);
        case 3: return std::make_unique<OrnMobileBreathEditor> (processor, page);
        case 4: return std::make_unique<OrnMobileVibEffEditor> (processor, page);
        case 5: return std::make_unique<OrnMobileFxEditor> (processor, page);
        case 6: return std::make_unique<OrnMobileMasterEditor> (processor, page);
        case 7: return std::make_unique<OrnMobileMeterEditor> (processor, page);
        // A number outside 0..7, such as 8 or -1, gives a null pointer, so the result must be
        // tested before use.
        default: return {};
    }
}
