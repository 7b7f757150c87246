// SysEx from the hardware remote: every parser the link runs on an incoming message, and a
// program dump applied to the engine as a spontaneous dump is.
#include "FuzzEntryPoint.h"
#include "OrnEngine.h"
#include "ProgramReceiver.h"
#include "RemoteProtocol.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static OrnEngine engine;
    const int n = (int) std::min<size_t> (size, 1 << 20);

    RemoteProtocol::isRemoteMessage (data, n);
    RemoteProtocol::getCommand (data, n);

    int token = 0, detail = 0, status = 0;
    RemoteProtocol::parseIdentityReply (data, n, token, detail);
    RemoteProtocol::parseAcknowledgement (data, n, status);

    RemoteProtocol::ProgramDump dump;

    if (RemoteProtocol::parseProgramDump (data, n, ProgramReceiver::maxNameLength, dump))
    {
        const int program = engine.getCurrentProgramIndex();
        engine.setProgramName (program, dump.name.c_str());
        ProgramReceiver::writeDumpValues (engine, dump.values);
        engine.getProgramName (program);
    }

    return 0;
}
