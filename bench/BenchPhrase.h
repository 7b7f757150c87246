#pragma once

// What every benchmark case plays and how it is timed: the scripted wind phrase, the driver that
// feeds it to a renderer in host blocks, the thread clock and the hash of the output.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace bench
{
    struct Event
    {
        int sample;
        int status, data1, data2;
    };

    /** A four-second phrase repeated: a note swelling in on breath with vibrato, a legato glide
        to a second note, a bend up and back, the breath falling away and a short rest. */
    inline std::vector<Event> makePhrase (double rate, double seconds)
    {
        std::vector<Event> events;
        const int phrase = (int) (rate * 4.0);
        const int total = (int) (rate * seconds);
        const int step = (int) (rate * 0.01); // controller updates every 10 ms

        for (int start = 0, n = 0; start < total; start += phrase, ++n)
        {
            const int first = n % 2 == 0 ? 60 : 67;
            const int second = first + 4;
            auto at = [&] (double t) { return start + (int) (t * rate); };

            events.push_back ({ at (0.0), 0x90, first, 100 });

            for (int s = 0; s < phrase; s += step)
            {
                const double t = (double) s / rate;
                int breath = 0;
                if (t < 1.0)
                    breath = (int) (127.0 * t);
                else if (t < 2.5)
                    breath = 127;
                else if (t < 3.5)
                    breath = (int) (127.0 * (3.5 - t));
                events.push_back ({ start + s, 0xb0, 2, breath });

                const int vibrato = (int) (64.0 + 40.0 * std::sin (2.0 * 3.141592653589793 * 5.0 * t));
                events.push_back ({ start + s, 0xb0, 1, vibrato });

                if (t >= 2.5 && t < 3.0)
                {
                    const int bend = 8192 + (int) (4000.0 * std::sin (3.141592653589793 * (t - 2.5) / 0.5));
                    events.push_back ({ start + s, 0xe0, bend & 0x7f, bend >> 7 });
                }
            }

            events.push_back ({ at (1.5), 0x90, second, 100 });
            events.push_back ({ at (1.55), 0x80, first, 0 });
            events.push_back ({ at (3.6), 0x80, second, 0 });
        }

        std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) { return a.sample < b.sample; });
        return events;
    }

    /** FNV-1a over the bits of the output, so that two builds can be checked for identical sound. */
    struct OutputHash
    {
        uint64_t value = 1469598103934665603ull;

        void add (float x)
        {
            uint32_t bits;
            std::memcpy (&bits, &x, sizeof (bits));
            for (int b = 0; b < 4; ++b)
            {
                value ^= (bits >> (8 * b)) & 0xffu;
                value *= 1099511628211ull;
            }
        }
    };

    inline double cpuSeconds()
    {
        timespec ts {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
    }

    /** Plays the events into a renderer in 512-sample host blocks, cut at events rounded down
        to 16 samples as the engine's callers do. Blocks are rendered into a ring that holds many
        of them and only the filling of the ring is timed: the thread clock costs about a
        microsecond a call here, as much as an idle voice spends on a whole block. */
    template <typename Render, typename Midi>
    double play (const std::vector<Event>& events, int total, Render&& render, Midi&& midi, float& checksum, OutputHash& hash)
    {
        constexpr int blockSize = 512, blocksPerRing = 64;
        std::vector<float> left ((size_t) (blockSize * blocksPerRing)), right (left.size());
        size_t next = 0;
        double used = 0.0;

        for (int ringStart = 0; ringStart < total; ringStart += blockSize * blocksPerRing)
        {
            const int ringLength = std::min (blockSize * blocksPerRing, total - ringStart);
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            const double ringBegin = cpuSeconds();

            for (int offset = 0; offset < ringLength; offset += blockSize)
            {
                const int pos = ringStart + offset;
                const int n = std::min (blockSize, ringLength - offset);
                float* const l = left.data() + offset;
                float* const r = right.data() + offset;
                int done = 0;

                while (next < events.size() && events[next].sample < pos + n)
                {
                    const int at = std::max (done, ((events[next].sample - pos) / 16) * 16);
                    if (at > done)
                        render (l + done, r + done, at - done);
                    done = at;
                    midi (events[next]);
                    ++next;
                }

                if (n > done)
                    render (l + done, r + done, n - done);
            }

            used += cpuSeconds() - ringBegin;

            for (int i = 0; i < ringLength; ++i)
            {
                checksum += std::abs (left[(size_t) i]) + std::abs (right[(size_t) i]);
                hash.add (left[(size_t) i]);
                hash.add (right[(size_t) i]);
            }
        }

        return used;
    }

}
