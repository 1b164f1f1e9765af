#pragma once

#include <korvex/Device.h>
#include <korvex/HostServices.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

/// Queues the arrivals and removals that the add-in's threads report, for the host's threads to take.
class DeviceEvents final : public IKorvexDeviceEvent {
public:
    void OnDeviceChanged(boost::shared_ptr<IKorvexDevice> device, Korvex_DeviceChange change) override;

    /// Takes the next device with that change. Throws std::runtime_error if none comes within a minute.
    boost::shared_ptr<IKorvexDevice> WaitFor(Korvex_DeviceChange change);

    /// How many have been reported and not taken.
    std::size_t Pending(Korvex_DeviceChange change);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<Korvex_DeviceChange, std::deque<boost::shared_ptr<IKorvexDevice>>> m_queues;
};

/// Keeps the list that it was given last.
class ListKeeper final : public IGetInfoListCallback {
public:
    void OnGetInfoList(std::string& json, std::string&) override { m_json = json; }
    std::string Take() { return std::exchange(m_json, {}); }

private:
    std::string m_json;
};

/// Hands each report to a function, as the step under way and the position on its scale.
class ProgressRelay final : public IProgressCallback {
public:
    using Function = std::function<void(int step, float position, float scale)>;

    explicit ProgressRelay(Function function) : m_function(std::move(function)) {}
    void OnProgress(int, int current, const char*, float scale, float position) override
    {
        m_function(current, position, scale);
    }

private:
    Function m_function;
};
