/*
 * Joins a Wi-Fi network by running nmcli commands one after the other on the calling thread, which
 * blocks for the waits and pauses between them. The connect command is published in a slot shared
 * with the panel, so that another thread can kill it while this one waits. Exit code and output
 * are then turned into a success flag and a text for the user.
 */
#include "BxWiFiConnectWorker.h"

namespace bxjuce
{

namespace
{
juce::StringArray sudo (juce::StringArray words)
{
    // Each insert goes to the front, so the words go in backwards: "device wifi" becomes "sudo
    // nmcli device wifi".
    words.insert (0, "nmcli");
    words.insert (0, "sudo");
    return words;
}

/** Runs a command whose output nobody needs: waits, then reads it to its end. */
void runAndForget (BxWiFiCommandRunner& runner, const juce::StringArray& arguments, int waitMs)
{
    if (auto command = runner.start (arguments, {}))
    {
        command->waitForProcessToFinish (waitMs);
        command->readAllProcessOutput();
    }
}
} // namespace

juce::StringArray BxWiFiConnectWorker::connectArguments (const juce::String& ssid, const juce::String& password)
{
    // With a password, nmcli is told to ask for what it misses and reads the secret from its
    // standard input: an argument would be readable by every user in the process list.
    if (password.isNotEmpty())
        return sudo ({ "--ask", "device", "wifi", "connect", ssid });

    return sudo ({ "device", "wifi", "connect", ssid });
}

juce::String BxWiFiConnectWorker::connectInput (const juce::String& password)
{
    // The newline ends the line that nmcli reads as its answer. An empty password gives no input,
    // matching the arguments without --ask.
    return password.isNotEmpty() ? password + "\n" : juce::String();
}

juce::String BxWiFiConnectWorker::describeFailure (const juce::String& output, const juce::String& ssid)
{
    // The first match wins, so the specific causes are tested before the general activation
    // failure, which would hide them if the output held both.
    if (output.contains ("802.1X supplicant failed") || output.contains ("supplicant failed"))
        return "Authentication failed - incorrect password";

    if (output.contains ("No network with SSID"))
        return "Network not found: " + ssid;

    if (output.contains ("Connection activation failed"))
        return "Connection activation failed";

    // At most 50 characters of the raw output, so that the text stays short.
    return "Connection failed: " + output.substring (0, 50);
}

BxWiFiConnectWorker::Result BxWiFiConnectWorker::run (BxWiFiCommandRunner& runner, ProcessSlot slot,
                                                      const std::function<bool()>& stillWanted,
                                                      const juce::String& ssid, const juce::String& password,
                                                      const Timing& timing)
{
    runAndForget (runner, sudo ({ "connection", "down", "preconfigured" }), timing.disconnectWaitMs);
    juce::Thread::sleep (timing.settleMs);

    // Taking the old connection down and settling can last seconds, so a cancel may have come in
    // meanwhile.
    if (! stillWanted())
        return { false, "Connection cancelled" };

    // Shared, because the slot and this thread both hold the command: a kill through the slot and
    // the wait below need the same live object.
    std::shared_ptr<BxWiFiCommand> command (runner.start (connectArguments (ssid, password), connectInput (password)));

    {
        const std::lock_guard<std::mutex> guard (slot.lock);
        slot.process = command;
    }

    const auto release = [&]
    {
        // Only this attempt's own command: a later attempt may have stored its own meanwhile.
        const std::lock_guard<std::mutex> guard (slot.lock);
        if (slot.process == command)
            slot.process.reset();
    };

    if (command == nullptr)
    {
        release();
        return { false, "Failed to start connection process" };
    }

    Result result;

    if (! command->waitForProcessToFinish (timing.connectWaitMs))
    {
        command->kill();
        result = { false, "Connection timeout" };
    }
    else
    {
        const auto output = command->readAllProcessOutput().trim();

        // Only asked once the command has ended. With the process runner, a command killed by a
        // cancel reports 0xffffffff and so counts as a failure.
        if (command->getExitCode() == 0)
            result = { true, "Successfully connected to: " + ssid };
        else
            result = { false, describeFailure (output, ssid) };
    }

    if (result.success)
    {
        // The check runs after another pause and its output is dropped; it cannot change the
        // result.
        juce::Thread::sleep (timing.settleMs);
        runAndForget (runner, sudo ({ "connection", "show", "--active" }), timing.checkWaitMs);
    }

    release();
    return result;
}

} // namespace bxjuce
