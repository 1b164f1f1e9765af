#pragma once

#include "records/JsonCovert.h"

#include <string>

/// Reads the host's list of ids or files. False if it does not parse; the empty text is an empty list.
inline bool ReadPathList(const std::string& text, RecordList<CommonPathParam>& list)
{
    return text.empty() || CJsonConvert::JsonConvert(text, list);
}
