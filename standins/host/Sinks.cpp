#include "Sinks.h"

#include <chrono>
#include <stdexcept>

void DeviceEvents::OnDeviceChanged(boost::shared_ptr<IKorvexDevice> device, Korvex_DeviceChange change)
{
    const std::lock_guard lock(m_mutex);
    m_queues[change].push_back(std::move(device));
    m_changed.notify_all();
}

boost::shared_ptr<IKorvexDevice> DeviceEvents::WaitFor(Korvex_DeviceChange change)
{
    std::unique_lock lock(m_mutex);
    auto& queue = m_queues[change];
    if (!m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return !queue.empty(); }))
        throw std::runtime_error(change == DeviceChange_Arrived ? "no phone arrived" : "no phone said goodbye");
    boost::shared_ptr<IKorvexDevice> device = std::move(queue.front());
    queue.pop_front();
    return device;
}

std::size_t DeviceEvents::Pending(Korvex_DeviceChange change)
{
    const std::lock_guard lock(m_mutex);
    return m_queues[change].size();
}
