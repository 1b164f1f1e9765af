// The applications on the phone.

#include "Guarded.h"
#include "device/KorvexAndroidDevice.h"
#include "json/JsonText.h"

XErrorcode CKorvexAndroidDevice::GetApp(int, ListSink sink, std::string& userText)
{
    return Guarded([&] { return DeliverList(CommandType_GetApp, "", sink, userText); });
}

XErrorcode CKorvexAndroidDevice::GetAPPIcon(std::string& package, int width, std::string& localFile)
{
    return Guarded([&] {
        const std::string argument = json::objectText({{"PackageName", package}, {"Width", width}});
        return InterHttpFile(CommandType_GetAPPIcon, argument, localFile);
    });
}

XErrorcode CKorvexAndroidDevice::InstallApp(std::string& files, ProgressSink progress, std::string& imported)
{
    return InterImportFile(MediaFileType_App, files, "", progress, nullptr, imported, "");
}
