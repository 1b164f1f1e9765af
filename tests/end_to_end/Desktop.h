#pragma once

#include "Addin.h"
#include "Sinks.h"
#include "StandinPhone.h"
#include "TestSupport.h"

#include <korvex/Korvex.h>

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

using Device = boost::shared_ptr<IKorvexDevice>;

/// A host with the real add-in, listening for phones, and a temporary folder. The first mode of a process stays, so
/// the cases that choose one need a process each, as CTest gives them.
struct Desktop {
    explicit Desktop(int mode = 0);

    /// Runs a monitor command that must succeed, and returns its result text.
    std::string Invoke(std::string request) const;

    /// A phone with the companion of this mode and with `name` as its name and serial number.
    std::unique_ptr<StandinPhone> EmptyPhone(const std::string& name) const;
    std::unique_ptr<StandinPhone> FullPhone(const std::string& name) const;

    /// The next device to be announced, connected.
    Device Connect() const;
    Device PairAndConnect(const StandinPhone& phone) const;

    TempDir folder;
    std::string pairingCode = folder / "pairing.bmp";
    phone::Companion companion;
    std::unique_ptr<Addin> addin;
    boost::shared_ptr<DeviceEvents> events;
    Addin::Monitor monitor;
};

/// An operation's result, and the list that it delivered.
struct Listing {
    XErrorcode result;
    Json::Value items;
};

Listing Messages(const Device& device);
std::string NameOf(const Device& device);

/// The text of the member `key` of each item.
std::vector<std::string> Column(const Json::Value& items, const char* key);

/// The argument of each request with this command that the phone has received.
std::vector<std::string> Received(StandinPhone& phone, phone::Command command);

/// Waits until the phone holds that many requests open.
bool WaitUntilHolding(StandinPhone& phone, int requests);
