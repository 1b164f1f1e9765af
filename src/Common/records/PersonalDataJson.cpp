#include "records/JsonCovert.h"
#include "records/RecordKeys.h"

using namespace records;

namespace {

constexpr Table kMessageKeys{
    kIdKey,
    kShowNameKey,
    kOperatorKey,
    Key{"Phone", &Korvex_SMSInfo::Phone},
    Key{"Content", &Korvex_SMSInfo::Content},
    Key{"Date", &Korvex_SMSInfo::Date},
    Key{"Read", &Korvex_SMSInfo::Read},
    Key{"MsgType", &Korvex_SMSInfo::MsgType},
};

constexpr Table kCallKeys{
    kIdKey,
    kShowNameKey,
    kOperatorKey,
    Key{"Number", &Korvex_CallHistoryInfo::Number},
    Key{"Date", &Korvex_CallHistoryInfo::Date},
    Key{"Duration", &Korvex_CallHistoryInfo::Duration},
    Key{"Type", &Korvex_CallHistoryInfo::Type},
};

constexpr Key kUnwrittenOperatorKey{kOperatorKey.name, kOperatorKey.field, Use::ReadOnly};

constexpr Table kBookmarkKeys{
    kIdKey,
    kUnwrittenOperatorKey,
    Key{"Title", &Korvex_BookMark::ShowName},
    Key{"WebSite", &Korvex_BookMark::WebSite},
    Key{"ParentID", &Korvex_BookMark::ParentID},
    Key{"BookMark", &Korvex_BookMark::BookMark},
    Key{"Position", &Korvex_BookMark::Position},
};

constexpr Table kNoteKeys{
    kIdKey,
    kUnwrittenOperatorKey,
    Key{"Author", &Korvex_Notes::Author},
    Key{"Subject", &Korvex_Notes::Subject},
    Key{"Content", &Korvex_Notes::Content},
    Key{"ContentType", &Korvex_Notes::ContentType},
    Key{"CreateTime", &Korvex_Notes::CreateTime},
    Key{"ModifyTime", &Korvex_Notes::ModifyTime},
    Key{"Image", &Korvex_Notes::Image, Use::WriteOnly},
};

} // namespace

void CJsonConvert::JsonConvert(const std::string& text, RecordList<Korvex_SMSInfo>& messages, Korvex_OperationType op,
                               std::size_t* skipped)
{
    ReadList(kMessageKeys, text, messages, op, skipped);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_SMSInfo>& messages, Json::Value& array)
{
    WriteList(kMessageKeys, messages, array);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_SMSInfo>& messages, std::string& text)
{
    WriteList(kMessageKeys, messages, text);
}

void CJsonConvert::JsonConvert(const std::string& text, RecordList<Korvex_CallHistoryInfo>& calls,
                               Korvex_OperationType op, std::size_t* skipped)
{
    ReadList(kCallKeys, text, calls, op, skipped);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_CallHistoryInfo>& calls, Json::Value& array)
{
    WriteList(kCallKeys, calls, array);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_CallHistoryInfo>& calls, std::string& text)
{
    WriteList(kCallKeys, calls, text);
}

void CJsonConvert::JsonConvert(const std::string& text, RecordList<Korvex_BookMark>& bookmarks, Korvex_OperationType op,
                               std::size_t* skipped)
{
    ReadList(kBookmarkKeys, text, bookmarks, op, skipped);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_BookMark>& bookmarks, Json::Value& array)
{
    WriteList(kBookmarkKeys, bookmarks, array);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_BookMark>& bookmarks, std::string& text)
{
    WriteList(kBookmarkKeys, bookmarks, text);
}

void CJsonConvert::JsonConvert(const std::string& text, RecordList<Korvex_Notes>& notes)
{
    ReadList(kNoteKeys, text, notes);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_Notes>& notes, std::string& text)
{
    WriteList(kNoteKeys, notes, text);
}
