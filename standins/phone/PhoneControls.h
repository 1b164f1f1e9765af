#pragma once

#include "PhoneProtocol.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace phone {

enum class Mishap {
    None,
    Refuse, ///< Answers "401"; a download with that HTTP status.
    Stall,  ///< Stops until Resume: before the reply, or half way through a download.
    Drop,   ///< Breaks the connection at that same point, without having done what was asked.
};

/// Where the owner of a phone and the threads that serve its requests meet.
class Controls {
public:
    // For the owner.

    /// Lets `skip` requests with this command pass, and has the mishap befall the one after.
    void Arrange(Mishap mishap, Command command, int skip = 0);
    void Resume();
    /// Has the open notice poll, or else the next, answered with this "MsgType".
    void Notify(int messageType);
    /// How many requests are held: stalled, or polling for a notice.
    int Held() const;
    std::vector<Request> Received() const;
    void ForgetReceived();

    // For the server.

    /// Records the request and says what is to befall it.
    Mishap Admit(const Request& request);
    /// False if the phone went away instead.
    bool WaitForResume();
    /// Nothing if the phone went away instead.
    std::optional<std::string> WaitForNotice();
    void SetAway(bool away);

private:
    struct Arrangement {
        Mishap mishap;
        Command command;
        int skip;
    };

    template <class Condition>
    bool Hold(std::unique_lock<std::mutex>& lock, Condition released);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Arrangement> m_arrangements;
    std::deque<int> m_notices;
    std::vector<Request> m_received;
    int m_held = 0;
    bool m_stalling = false;
    bool m_away = false;
};

} // namespace phone
