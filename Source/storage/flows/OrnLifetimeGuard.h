#pragma once

#include <memory>
#include <utility>

/** Hands out callbacks that may outlive their owner (file choosers, alerts, background jobs):
    each one does nothing once the guard, and with it the owner, is gone. Used on the message
    thread, where the callbacks run. */
class OrnLifetimeGuard
{
public:
    template <typename Fn>
    auto wrap (Fn&& fn) const
    {
        return [token = std::weak_ptr<char> (alive), fn = std::forward<Fn> (fn)] (auto&&... args)
        {
            if (! token.expired())
                fn (std::forward<decltype (args)> (args)...);
        };
    }

private:
    std::shared_ptr<char> alive = std::make_shared<char>();
};
