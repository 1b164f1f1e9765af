#include "records/JsonCovert.h"
#include "records/RecordKeys.h"

using namespace records;

namespace {

constexpr Table kAppKeys{
    kShowNameKey,
    Key{"PackageName", &Korvex_APPInfo::ID},
    Key{"Ver", &Korvex_APPInfo::Ver},
    Key{"Vercode", &Korvex_APPInfo::Vercode},
    Key{"APPPath", &Korvex_APPInfo::APPPath},
    Key{"Size", &Korvex_APPInfo::Size},
    Key{"Location", &Korvex_APPInfo::Location},
    Key{"AppType", &Korvex_APPInfo::AppType},
    Key{"ShareDocument", &Korvex_APPInfo::ShareDocument},
};

} // namespace

void CJsonConvert::JsonConvert(const std::string& text, RecordList<Korvex_APPInfo>& apps)
{
    ReadList(kAppKeys, text, apps);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_APPInfo>& apps, Json::Value& array)
{
    WriteList(kAppKeys, apps, array);
}

void CJsonConvert::JsonConvert(const RecordList<Korvex_APPInfo>& apps, std::string& text)
{
    WriteList(kAppKeys, apps, text);
}

void CJsonConvert::JsonConvert_2(const std::string& text, RecordList<Korvex_APPInfo>& apps, std::size_t* skipped)
{
    Json::Value root;
    if (!json::parse(text, root))
        return;
    if (skipped != nullptr && !root.isObject())
        ++*skipped;
    else
        apps.push_back(NewRecord<Korvex_APPInfo>(kAppKeys, root));
}

void CJsonConvert::JsonConvert_2(const boost::shared_ptr<Korvex_APPInfo>& app, int msgType, std::string& text)
{
    Json::Value object = ToObject(kAppKeys, *app);
    object["MsgType"] = msgType;
    text = json::toSimpleString(object);
}
