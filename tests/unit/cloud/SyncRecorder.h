/*
 * Keeps the status reports of a cloud storage provider in their order of arrival, for a test to
 * query. The callback that attach installs and the queries take the same mutex, so a test may ask
 * while reports still come in.
 */
#pragma once

#include "bxjuce/cloud/BxCloudStorageProvider.h"
#include <mutex>

namespace cloudtest
{

/** Collects a provider's synchronisation reports, from whatever thread they come. */
struct SyncRecorder
{
    struct Report
    {
        bxjuce::BxCloudStorageProvider::SyncStatus status;
        juce::String text;
    };

    void attach (bxjuce::BxCloudStorageProvider& provider)
    {
        // The callback holds a plain pointer to this recorder, which must stay in place as long as
        // the provider may report.
        provider.syncStatusCallback = [this] (bxjuce::BxCloudStorageProvider::SyncStatus s, const juce::String& t)
        {
            std::lock_guard<std::mutex> lock (mutex);
            reports.push_back ({ s, t });
        };
    }

    std::vector<Report> get() const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return reports;
    }

    // False while nothing has been reported.
    bool endsWith (bxjuce::BxCloudStorageProvider::SyncStatus s) const
    {
        std::lock_guard<std::mutex> lock (mutex);
        return ! reports.empty() && reports.back().status == s;
    }

    // An empty text counts the reports of that status whatever their text.
    int countOf (bxjuce::BxCloudStorageProvider::SyncStatus s, const juce::String& text = {}) const
    {
        std::lock_guard<std::mutex> lock (mutex);
        int n = 0;
        for (auto& r : reports)
            if (r.status == s && (text.isEmpty() || r.text == text))
                ++n;
        return n;
    }

    mutable std::mutex mutex;
    std::vector<Report> reports;
};

} // namespace cloudtest
