#include "commands/help.h"

#include "commands/status.h"
#include "protocol/adb_version.h"

namespace {

constexpr char kHelpText[] = R"(global options:
  -s SERIAL                      talk to the device with this serial
  -d                             talk to the one device on USB
  -e                             talk to the one emulator or network device
  -p PRODUCT                     where "sync" finds its files: a folder, or a product's name
  -H HOST                        the server's host; this machine unless given
  -P PORT                        the server's port; 5037 unless given
  -L SPEC                        the server's socket, such as tcp:5037; not with -H or -P
  -a                             ask for listening sockets on every interface

general commands:
  devices [-l]                   show the serial and state of each device; -l adds details
  KorvexAdb [-l]                 ask the server to identify itself
  KorvexAdbClose [-l]            send the server our own closing request
  help                           show this text
  version                        show this client's version

networking:
  connect HOST[:PORT]            have the server attach a device on the network
  disconnect [HOST[:PORT]]       detach that device, or all such devices
  forward [--no-rebind] LOCAL REMOTE
                                 relay connections from here to the device; the ends are written as
                                 tcp:PORT, and tcp:0 for LOCAL picks a free port and prints it
  forward --list                 show the relays
  forward --remove LOCAL         end one relay
  forward --remove-all           end them all
  reverse ...                    as "forward", but from the device to here
  ppp SERVICE [OPTION...]        run pppd over a service of the device

file transfer:
  push LOCAL... REMOTE           copy files and folders to the device
  pull [-a] REMOTE... [LOCAL]    copy files and folders from it; -a keeps times and permissions
  ls REMOTE                      show what a folder on the device holds
  sync [-l] [PARTITION]          push what has changed in the product's system, vendor, oem and data
                                 folders, or in one of them; -l only names the files

shell:
  shell [OPTION...] [COMMAND...] run a command on the device, or without one an interactive shell
    -e CHAR|none                 the character that, with "." after it, hangs up; ~ unless given
    -n                           give up standard input
    -t, -tt                      ask for a terminal; twice, even if there is none at this end
    -T                           ask for no terminal
    -x                           use one plain stream, without exit code or standard error
  exec-out COMMAND [ARG...]      run a command and copy its bytes to standard output
  exec-in COMMAND [ARG...]       run a command and feed it standard input
  emu COMMAND...                 send a line to an emulator's console

app installation:
  install [OPTION...] FILE.apk   install a package; the options go to the package manager
  install-multiple [OPTION...] FILE.apk...
                                 install the pieces of one application together
  uninstall [OPTION...] PACKAGE  remove an application

backup/restore:
  backup [-f FILE] WHAT...       save packages, -all or -shared in an archive; backup.ab unless given
  restore FILE                   hand such an archive back to the device

debugging:
  bugreport [PATH]               fetch a zipped report into this file or folder
  logcat [ARG...]                follow the device's log; "lolcat" is the same
  longcat [ARG...]               the same in the long format
  jdwp                           show the processes that a debugger can attach to
  track-jdwp                     keep showing them as they change

security:
  keygen FILE                    write a new private key to FILE and its public key to FILE.pub
  disable-verity, enable-verity  switch the verification of the system partitions off or on

scripting:
  wait-for-[TRANSPORT-]STATE [COMMAND...]
                                 wait for a device, then run the command; TRANSPORT is usb, local or
                                 any, and STATE is device, recovery, sideload, bootloader or any
  get-state                      show the device's state
  get-serialno                   show its serial
  get-devpath                    show where it is plugged in
  features                       show the optional protocols that both sides speak
  track-devices                  keep showing the list of devices as it changes
  reboot [TARGET]                restart the device, into bootloader or recovery if named
  reboot-bootloader              restart it into the bootloader
  sideload FILE                  serve an update package to a device in recovery
  remount                        make the system partitions writable
  root, unroot                   restart the device's daemon with or without privileges
  tcpip PORT, usb                restart it to listen on the network, or on USB

internal debugging:
  start-server                   start the server unless it is running
  kill-server                    stop it
  reconnect [device|offline]     renew the connection from this end, from the device's end, or for
                                 every device that is offline

environment variables:
  ANDROID_SERIAL                 stands in for -s
  ADB_SERVER_SOCKET              stands in for -L
  ANDROID_ADB_SERVER_ADDRESS     stands in for -H
  ANDROID_ADB_SERVER_PORT        stands in for -P
  ANDROID_PRODUCT_OUT            stands in for -p
  ANDROID_BUILD_TOP              the source tree in which -p looks for a product's name
  ANDROID_LOG_TAGS               the filter that "logcat" starts with
)";

} // namespace

void help()
{
    print(adb_version() + "\n" + kHelpText);
}

int usage()
{
    help();
    return kStatusFailure;
}
