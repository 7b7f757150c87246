#pragma once

#include "FindButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's own file dialog, which the choosers open where the system has no dialog of
    its own (zenity, kdialog): the one open on the display, or null. */
inline juce::FileChooserDialogBox* findFrameworkFileDialog()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
            return dialog;
    return nullptr;
}

/** The browser inside that dialog, or null. */
inline juce::FileBrowserComponent* findFileBrowser (juce::Component& root)
{
    for (auto* c : root.getChildren())
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (c))
            return browser;
        if (auto* browser = findFileBrowser (*c))
            return browser;
    }
    return nullptr;
}

/** The folder that the open dialog shows; none without a dialog. */
inline juce::File frameworkFileDialogFolder()
{
    auto* dialog = findFrameworkFileDialog();
    auto* browser = dialog != nullptr ? findFileBrowser (*dialog) : nullptr;
    return browser != nullptr ? browser->getRoot() : juce::File();
}

/** Picks a file in the open dialog as the player does: its folder, its name, the dialog's Open
    or Save. False when no dialog is open. The answer arrives through the message loop. */
inline bool pickInFrameworkFileDialog (const juce::File& file)
{
    auto* dialog = findFrameworkFileDialog();
    auto* browser = dialog != nullptr ? findFileBrowser (*dialog) : nullptr;
    if (browser == nullptr)
        return false;

    browser->setRoot (file.getParentDirectory());
    browser->setFileName (file.getFileName());

    auto* button = findButton (*dialog, TRANS ("Open"));
    if (button == nullptr)
        button = findButton (*dialog, TRANS ("Save"));
    if (button == nullptr)
        return false;

    button->triggerClick();
    return true;
}
