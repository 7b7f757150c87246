#pragma once

#include "ZelPanelProgram.h"

#include <cstdint>

namespace ork::zel
{
/** What the panel model reads and changes of the instrument. The model holds no pointer to
    one: every operation is handed the back-end it works against, so tests can give it a fake
    and the model stays free of the engine. */
class PanelBackend
{
public:
    virtual ~PanelBackend() = default;

    virtual int getCurrentProgram() = 0;
    /** Changes whenever the panel must start again from the engine (a whole edit buffer
        replaced from elsewhere). */
    virtual int64_t getReloadCounter() = 0;
    virtual ZelPanelProgram getEditProgram() = 0;
    virtual ZelPanelProgram getStoredProgram() = 0;
    /** The range of a panel value in panel units. */
    virtual bool getParameterRange (int panelIndex, int& minimum, int& maximum) = 0;
    /** Makes the edit buffer equal to the record, writing only what differs. */
    virtual void applyPanelProgram (const ZelPanelProgram&) = 0;
    virtual void selectProgram (int index) = 0;
    virtual bool isMemoryProtected() = 0;
    virtual bool hasSecondBank() = 0;
    virtual bool writeIsLatching() = 0;
    virtual bool usesEngineTranspose() = 0;
    virtual int getTranspose() = 0;
    virtual bool midiPageIsProgramChangeOnly() = 0;
    virtual bool isProgramChangeEnabled() = 0;
    virtual void setProgramChangeEnabled (bool) = 0;
    virtual bool hasTapeMenu() = 0;
    virtual void restartAnalogWarmUp() = 0;
    virtual void startTapeExport() = 0;
    virtual void startTapeImport() = 0;
    /** Stores the edit buffer into a bank slot and makes it current. False, with nothing stored
        and nothing current changed, when the bank refuses it (write-protected). */
    virtual bool storeProgram (int index) = 0;
    virtual void setTranspose (bool on, int semitones) = 0;
};
} // namespace ork::zel
