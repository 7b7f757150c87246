#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** One page that a view lays over its whole area on request: made on first use, only raised
    (with the keyboard focus) when asked for again, and ended by a close request that a posted
    message carries out, so that the page first returns from the click that asked to close it.

    A close request does nothing once the slot (and so the view that holds it) is gone, or once
    the page it was made for has been replaced: a late request never ends a newer page.

    Message thread only. */
template <typename Page>
class OrnOverlaySlot
{
public:
    /** Makes a page; it is handed the request that its own close action must call. */
    using Maker = std::function<std::unique_ptr<Page> (std::function<void()> requestClose)>;

    OrnOverlaySlot() = default;

    /** Opens the page over the host's whole area (making it when none is open) and brings it to
        the front with the keyboard focus. */
    Page& open (juce::Component& host, const Maker& make)
    {
        if (page == nullptr)
        {
            const auto generation = ++opened;

            page = make ([slot = juce::WeakReference<OrnOverlaySlot> (this), generation]
            {
                juce::MessageManager::callAsync ([slot, generation]
                {
                    if (slot != nullptr && slot->opened == generation)
                        slot->close();
                });
            });

            host.addAndMakeVisible (*page);
            page->setBounds (host.getLocalBounds());
        }

        page->toFront (true);
        return *page;
    }

    /** Removes and deletes the page at once; never from inside one of the page's callbacks. */
    void close()
    {
        if (page == nullptr)
            return;

        if (auto* parent = page->getParentComponent())
            parent->removeChildComponent (page.get());

        page.reset();
    }

    /** Keeps an open page over the host's whole area. */
    void fill (juce::Rectangle<int> area)
    {
        if (page != nullptr)
            page->setBounds (area);
    }

    Page* get() const noexcept { return page.get(); }

private:
    std::unique_ptr<Page> page;
    int opened = 0;   // counts the pages made, naming the one a close request belongs to

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrnOverlaySlot)
    JUCE_DECLARE_NON_COPYABLE (OrnOverlaySlot)
};
