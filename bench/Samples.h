#pragma once

// What the measured phones hold. It is made up, and the same in every run.

#include <json/value.h>

#include <cstddef>
#include <functional>
#include <string>

/// Of 2 to 24 words, about 200 bytes in all. Some words have accents, emoji, or characters that JSON escapes.
Json::Value SampleMessage(int index);

/// A name and one or two numbers. Every second has an e-mail address, every fourth a job and a group, every fifth a
/// postal address, every tenth a note, and every third a picture of 3 to 9 KB, as a thumbnail of 96 pixels would be.
/// What a contact does not have is left out.
Json::Value SampleContact(int index);

/// The JSON array of `count` items, on one line.
std::string SampleList(int count, const std::function<Json::Value(int)>& item);

/// As little compressible as a photo, and different for each `seed`.
std::string SampleBytes(std::size_t size, int seed);
