#include "CoreTestSupport.h"
#include "server/fdevent.h"

#include <gmock/gmock.h>

#include <functional>

#include <fcntl.h>

using testing::ElementsAre;

namespace {

// A record that notes what it is told, and ends the loop after that round.
struct Watch {
    explicit Watch(unsigned wanted) : record(fdevent_create(pair.ours.Release(), Note, this))
    {
        fdevent_set(record, wanted);
    }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() { fdevent_destroy(record); }

    static void Note(int, unsigned events, void* self)
    {
        auto* watch = static_cast<Watch*>(self);
        watch->seen.push_back(events);
        EXPECT_TRUE(fdevent_on_main_thread());
        fdevent_terminate_loop();
        watch->then();
    }

    SocketPair pair;
    fdevent* record;
    std::vector<unsigned> seen;
    std::function<void()> then = [] {};
};

class EventLoop : public testing::Test {
protected:
    ~EventLoop() override
    {
        EXPECT_EQ(fdevent_installed_count(), 0U);
        fdevent_reset();
        EXPECT_FALSE(fdevent_on_main_thread());
    }
};

} // namespace

TEST_F(EventLoop, ReportsWhatIsWantedAndThatAPeerHasGone)
{
    Watch idle(kFdeRead);
    Watch both(kFdeRead);
    Watch reader(kFdeRead | kFdeWrite);
    Watch orphan(0);
    fdevent_add(both.record, kFdeWrite);
    fdevent_del(reader.record, kFdeWrite);
    write_all(both.pair.theirs.Get(), "x");
    write_all(reader.pair.theirs.Get(), "x");
    orphan.pair.theirs.Reset();
    EXPECT_EQ(fdevent_installed_count(), 4U);

    fdevent_loop();
    EXPECT_THAT(idle.seen, ElementsAre());
    EXPECT_THAT(both.seen, ElementsAre(kFdeRead | kFdeWrite));
    EXPECT_THAT(reader.seen, ElementsAre(kFdeRead));
    EXPECT_THAT(orphan.seen, ElementsAre(kFdeRead | kFdeError));
}

TEST_F(EventLoop, CallbackMayWithdrawEventsThatArePending)
{
    Watch first(kFdeWrite);
    Watch destroyed(kFdeWrite);
    Watch silenced(kFdeWrite);
    Watch narrowed(kFdeRead | kFdeWrite);
    write_all(narrowed.pair.theirs.Get(), "x");
    first.then = [&] {
        fdevent_destroy(std::exchange(first.record, nullptr));
        fdevent_destroy(std::exchange(destroyed.record, nullptr));
        fdevent_set(silenced.record, kFdeRead);
        fdevent_del(narrowed.record, kFdeWrite);
    };

    fdevent_loop();
    EXPECT_THAT(destroyed.seen, ElementsAre());
    EXPECT_THAT(silenced.seen, ElementsAre());
    EXPECT_THAT(narrowed.seen, ElementsAre(kFdeRead));
}

TEST_F(EventLoop, RemovalClosesTheDescriptorUnlessToldNotTo)
{
    SocketPair pair;
    fdevent record;
    fdevent_install(&record, pair.ours.Get(), nullptr, nullptr);
    fdevent_add(&record, kFdeDontClose);
    fdevent_remove(&record);
    EXPECT_EQ(fcntl(pair.ours.Get(), F_GETFL), O_RDWR | O_NONBLOCK);

    fdevent_install(&record, pair.ours.Release(), nullptr, nullptr);
    fdevent_remove(&record);
    EXPECT_EQ(record.fd, -1);
    EXPECT_EQ(read_to_end(pair.theirs.Get()), "");
}
