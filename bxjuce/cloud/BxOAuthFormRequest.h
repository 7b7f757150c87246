#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace bxjuce
{

/**
    Sends a form-encoded request to an OAuth endpoint on a worker thread of its own and hands the
    outcome (success for a 2xx status, the reply body or an error text, the status or 0) to the
    callback on the message thread, but only while the owner component still exists.

    A non-empty body is sent as a POST, an empty one as a GET. The body holds client secrets and
    device codes: it is written nowhere but to the connection, and a POST follows no redirect, so
    it can never be re-sent to another host.
*/
void sendFormRequest (juce::Component* owner, const juce::String& address, const juce::String& body,
                      std::function<void (bool, juce::String, int)> callback);

} // namespace bxjuce
