// The system-information listing: what Linux tells about memory, mounted file systems,
// the computer, the operating system, the program's folders and the C library.
#include <dirent.h>
#include <gnu/libc-version.h>
#include <limits.h>
#include <net/if.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <stdexcept>

#include "foundation/FoundationLists.h"
#include "foundation/Identity.h"
#include "foundation/MemoryStatus.h"
#include "foundation/NumberFormat.h"
#include "foundation/SystemHelpers.h"
#include "foundation/TextUtils.h"
#include "platform/FileIo.h"
#include "platform/Folders.h"
#include "platform/MountTable.h"
#include "platform/ProcessIdentity.h"
#include "platform/Text.h"
#include "platform/UniqueDir.h"

namespace kv {

namespace {

// The label is padded to 25 characters so that the bars stand in one column. snprintf cuts a label
// that would overrun the buffer; the value is appended as a string afterwards and can have any
// length.
std::string Row(const std::string& label, const std::string& value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %-25s| ", label.c_str());
  return buf + value;
}

std::string Separator() { return Row("", ""); }

// An unreadable file gives an empty text, so a caller can show the row without a value. A file
// without a line break is taken whole, because find then returns npos.
std::string ReadFirstLine(const std::string& path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return {};
  return Trim(bytes.substr(0, bytes.find('\n')));
}

// Appends the field so that it ends at the column, filled with "." before it; a line
// that already reaches the column gets the field without fill.
void AppendAt(std::string& line, const std::string& field, std::size_t endColumn) {
  // Counted in characters, not bytes, so that labels with umlauts still line up. A line of 30
  // characters and a field of 6 get 14 dots when the field is to end at column 50.
  const std::size_t len = Utf8Length(line) + Utf8Length(field);
  if (len < endColumn) line.append(endColumn - len, '.');
  line += field;
}

std::string PadLeftDots(const std::string& field, std::size_t width) {
  // A field of 8 characters at width 14 gets 6 dots in front; a longer field is returned whole and
  // pushes the line out.
  const std::size_t len = Utf8Length(field);
  return len < width ? std::string(width - len, '.') + field : field;
}

// ---- memory ---------------------------------------------------------------------

void ShowInfoMemory(StringList& l) {
  MemoryStatus m;
  // Thrown before the first line is added, so a failed reading leaves just the error line that
  // Guarded writes.
  if (Status s = ReadMemoryStatus(m); !s) throw std::runtime_error(s.text);
  const auto gb = [&](int item) { return FormatMemoryStatus(m, item, fbuGB, 1); };
  l.Add(" Total Memory  : " + gb(msTotalPhys) + " GB");
  l.Add(" Free  Memory  : " + gb(msAvailPhys) + " GB");
  l.Add(" Free  Percent : " + FormatMemoryStatus(m, msLoad, 0, 0) + " %");
  l.Add(" Total Virtual : " + gb(msTotalVirtual) + " GB");
  l.Add(" Free  Virtual : " + gb(msAvailVirtual) + " GB");
  l.Add(" Total Page    : " + gb(msTotalPage) + " GB");
  l.Add(" Free  Page    : " + gb(msAvailPage) + " GB");
  l.Add("");
}

// ---- mounted file systems ----------------------------------------------------------

// Real path of every link in /dev/disk/<kind> -> link name (label or UUID).
std::map<std::string, std::string> DiskNames(const std::string& kind) {
  std::map<std::string, std::string> out;
  const std::string dir = "/dev/disk/" + kind;
  const UniqueDir d(::opendir(dir.c_str()));
  // The folder can be missing, for example in a container; the empty map then leads to blank label
  // and UUID fields.
  if (!d) return out;
  while (dirent* e = ::readdir(d.get())) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    char real[PATH_MAX];
    // Keyed by the real path because the entries are links: one that points to ../../sda1 is
    // stored under /dev/sda1. emplace keeps the first name when several links lead to the same
    // device.
    if (::realpath(JoinPath(dir, n).c_str(), real)) out.emplace(real, UnescapeDiskLinkName(n));
  }
  return out;
}

bool IsRemovable(const std::string& device) {
  // /dev/sdb1 -> /sys/class/block/sdb1/../removable or /sys/block/sdb/removable
  const std::string name = ExtractFileName(device);
  if (name.empty()) return false;
  char real[PATH_MAX];
  if (!::realpath(("/sys/class/block/" + name).c_str(), real)) return false;
  std::string dev = real;
  // The resolved path of a partition ends in something like block/sdb/sdb1, and the removable file
  // belongs to the whole disk. The first round therefore answers for a disk such as sdb, the
  // second, one folder up, for a partition such as sdb1.
  for (int up = 0; up < 2; ++up) {
    if (ReadFirstLine(JoinPath(dev, "removable")) == "1") return true;
    dev = ExtractFileDir(dev);
  }
  return false;
}

void ShowInfoDrives(StringList& l) {
  // File system types that the listing leaves out, chiefly kernel interfaces; an entry with one of
  // these types produces no line.
  static const std::set<std::string> pseudo = {
      "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "mqueue", "debugfs",
      "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs", "autofs",
      "binfmt_misc", "nsfs", "rpc_pipefs", "efivarfs", "selinuxfs", "squashfs", "fuse.gvfsd-fuse",
      "fuse.portal"};
  // Added before the mount table is read, so the heading stands above the error line when that
  // reading fails.
  l.Add(" Drives-Info");
  const std::string text = MountTableText();
  if (text.empty()) throw std::runtime_error(Status::FromErrno(ENOENT, "/proc/self/mountinfo").text);
  const auto labels = DiskNames("by-label");
  const auto uuids = DiskNames("by-uuid");
  for (const MountRecord& m : ParseMountTable(text)) {
    const std::string& root = m.root;
    const std::string& mount = m.mountPoint;
    const std::string& fstype = m.fsType;
    const std::string& source = m.source;
    if (pseudo.count(fstype)) continue;
    // Each mount has its own try block, so one that cannot be queried gets an error line and the
    // loop goes on with the next.
    try {
      if (root != "/") {
        // A bind mount of a sub-folder is what a SUBST drive was.
        l.Add(" SB - " + mount + " " + root);
        continue;
      }
      std::string code;
      // The order decides: a disc mounted from /dev/sr0 with iso9660 must be recognised as CD
      // before the test for /dev/ would make it HD or FD. The file system names at the end catch
      // sources that are not device paths.
      if (IsNetworkFsType(fstype)) code = "NW";
      else if (fstype == "iso9660" || fstype == "udf") code = "CD";
      else if (fstype == "tmpfs" || fstype == "ramfs") code = "RM";
      else if (source.rfind("/dev/", 0) == 0) code = IsRemovable(source) ? "FD" : "HD";
      else if (fstype == "overlay" || fstype == "btrfs" || fstype == "zfs" || fstype == "xfs" ||
               fstype.rfind("ext", 0) == 0)
        code = "HD";
      // An unknown kind is listed by its mount point alone and skips the size query.
      if (code.empty()) {
        l.Add(" ?? - " + mount);
        continue;
      }
      struct statvfs vfs {};
      if (::statvfs(mount.c_str(), &vfs) != 0) throw std::runtime_error(Status::FromErrno(errno).text);
      char real[PATH_MAX];
      // The maps are keyed by real paths, while a source can itself be a link, as /dev/mapper
      // names usually are. When it cannot be resolved, the source is looked up as it stands.
      const std::string dev = ::realpath(source.c_str(), real) ? std::string(real) : source;
      const auto lab = labels.find(dev);
      const auto uid = uuids.find(dev);
      std::string out = " " + code + " - " + mount + " " + source;
      // A missing label still takes its place as two blanks, so the UUID and type fields after it
      // keep their columns.
      AppendAt(out, " " + (lab != labels.end() ? lab->second : std::string()) + " ", 50);
      AppendAt(out, " " + (uid != uuids.end() ? uid->second : std::string()) + " ", 63);
      AppendAt(out, " " + fstype + " ", 75);
      // statvfs counts blocks in units of f_frsize, so 262144 blocks of 4096 bytes are 1073741824
      // bytes. Both factors are widened to 64 bits before multiplying. f_bavail leaves out the
      // blocks reserved for root.
      const auto total = static_cast<std::int64_t>(vfs.f_blocks) * static_cast<std::int64_t>(vfs.f_frsize);
      const auto avail = static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
      out += PadLeftDots(" " + FormatGB(total, 1) + " GB ", 14);
      out += PadLeftDots(" " + FormatGB(avail, 1) + " GB free", 18);
      l.Add(out);
    } catch (const std::exception& e) {
      l.Add(" Drives-Info : " + mount + " " + e.what());
    }
  }
  l.Add(" RD =Removable   HD =Harddisk   SB =Subst   NW =Network   CD =CD/DVD/BR   RM =RAM   ?? =unknown");
  l.Add("");
}

// ---- computer ------------------------------------------------------------------------

std::string CpuInfoValue(const std::string& key) {
  std::string text;
  if (!ReadFileBytes("/proc/cpuinfo", text)) return {};
  StringList lines;
  lines.SetText(text);
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    // The file repeats its block for each processor, and the first match ends the search. The key
    // must match exactly, including case, once the blanks before the colon are trimmed.
    if (colon != std::string::npos && Trim(line.substr(0, colon)) == key)
      return Trim(line.substr(colon + 1));
  }
  return {};
}

// The first interface that is not loopback: its hardware address and whether it is up.
void NetworkInfo(std::string& mac, bool& present) {
  mac.clear();
  present = false;
  const UniqueDir d(::opendir("/sys/class/net"));
  if (!d) return;
  // readdir gives no fixed order; the sorted set makes the choice of the first address depend on
  // the interface names alone.
  std::set<std::string> names;
  while (dirent* e = ::readdir(d.get())) names.insert(e->d_name);
  for (const std::string& n : names) {
    if (n == "." || n == ".." || n == "lo") continue;
    const std::string dir = "/sys/class/net/" + n;
    const std::string addr = ReadFirstLine(dir + "/address");
    // An all-zero address belongs to an interface without hardware address and is passed over. The
    // loop goes on after a hit because a later interface can still set present.
    if (mac.empty() && !addr.empty() && addr != "00:00:00:00:00:00") mac = AnsiUpperCase(addr);
    const std::string flags = ReadFirstLine(dir + "/flags");
    // The flags are hexadecimal text, and strtoul with base 16 accepts the 0x in front: 0x1003 has
    // the IFF_UP bit (1) set, 0x1002 does not.
    const unsigned long v = flags.empty() ? 0UL : std::strtoul(flags.c_str(), nullptr, 16);
    if (v & IFF_UP) present = true;
  }
}

void ShowInfoComputer(StringList& l) {
  // Zeroed first, so that a failing uname leaves an empty architecture value and the other rows
  // still appear.
  struct utsname u {};
  ::uname(&u);
  std::string mac;
  bool net = false;
  NetworkInfo(mac, net);
  std::string cpu = CpuInfoValue("model name");
  // The key name differs between processor families, so a second spelling is tried when the first
  // finds nothing.
  if (cpu.empty()) cpu = CpuInfoValue("Model");
  l.Add(Row("Computer Name", ComputerName()));
  l.Add(Row("User Name", GetWinUserName()));
  l.Add(Row("MAC Address", mac));
  l.Add(Row("Processor Count", std::to_string(::sysconf(_SC_NPROCESSORS_ONLN))));
  l.Add(Row("Processor Architecture", u.machine));
  l.Add(Row("Processor Name", cpu));
  // Tells the pointer size of this program, not that of the kernel.
  l.Add(Row("64 Bit", BoolToJaNein(sizeof(void*) == 8)));
  l.Add(Row("Network Present", BoolToJaNein(net)));
  l.Add(Row("Administrator", BoolToJaNein(::geteuid() == 0)));
  l.Add(Row("BIOS Vender", ReadFirstLine("/sys/class/dmi/id/bios_vendor")));
  l.Add(Row("System Manufacturer", ReadFirstLine("/sys/class/dmi/id/sys_vendor")));
  l.Add(Row("System Product Name", ReadFirstLine("/sys/class/dmi/id/product_name")));
  l.Add(Separator());
}

// ---- operating system ------------------------------------------------------------------

std::map<std::string, std::string> OsRelease() {
  std::map<std::string, std::string> out;
  StringList lines;
  // The copy in /etc has precedence; the one in /usr/lib is read only when the first cannot be
  // loaded.
  if (!lines.LoadFromFile("/etc/os-release") && !lines.LoadFromFile("/usr/lib/os-release")) return out;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    const std::size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string v = line.substr(eq + 1);
    // Takes off one pair of equal quotes: ID="abc" gives abc. The size test keeps a value that is
    // a single quote character from being cut.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    // A key that occurs twice keeps its last value.
    out[line.substr(0, eq)] = v;
  }
  return out;
}

void ShowInfoOS(StringList& l) {
  struct utsname u {};
  // Most of the kernel rows depend on this call, so a failure ends the section with an error line.
  if (::uname(&u) != 0) throw std::runtime_error(Status::FromErrno(errno).text);
  // Not const, because operator[] adds an empty text for a missing key; a distribution without a
  // code name gets a row without a value.
  auto os = OsRelease();
  l.Add(Row("Kernel Name", u.sysname));
  l.Add(Row("Kernel Release", u.release));
  l.Add(Row("Kernel Version", u.version));
  l.Add(Row("ProductName", os["PRETTY_NAME"]));
  l.Add(Row("Distribution", os["NAME"]));
  l.Add(Row("DistributionID", os["ID"]));
  l.Add(Row("Version", os["VERSION"]));
  l.Add(Row("VersionID", os["VERSION_ID"]));
  l.Add(Row("Codename", os["VERSION_CODENAME"]));
  // An SSH login sets these variables; their presence is what counts, not their content.
  l.Add(Row("RemoteSession", BoolToJaNein(std::getenv("SSH_CONNECTION") || std::getenv("SSH_CLIENT"))));
  l.Add(Separator());
}

// ---- folders and globals -----------------------------------------------------------------

void ShowInfoFolders(StringList& l) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  l.Add(Row("Home", HomeDir()));
  l.Add(Row("DataHome", UserDataHome()));
  // A variable that is set but empty counts as not set, which leads to .config in the home folder.
  l.Add(Row("ConfigHome", config && *config ? std::string(config) : JoinPath(HomeDir(), ".config")));
  l.Add(Separator());
  l.Add(Row("Program", GetExeDir()));
  l.Add(Row("AppData", GetAppDataDir()));
  l.Add(Separator());
  l.Add(Row("Temp", TempDir()));
  l.Add(Separator());
}

void ShowInfoGlobals(StringList& l) {
  std::string uptime = ReadFirstLine("/proc/uptime");
  // Cuts at the first point or blank, so "12345.67 98765.43" becomes 12345: whole seconds without
  // the second figure.
  uptime = uptime.substr(0, uptime.find_first_of(". "));
  l.Add(Row("C Library", std::string("glibc ") + ::gnu_get_libc_version()));
  l.Add(Row("Page Size", std::to_string(::sysconf(_SC_PAGESIZE))));
  l.Add(Row("Clock Ticks", std::to_string(::sysconf(_SC_CLK_TCK))));
  l.Add(Row("Uptime Seconds", uptime));
}

// Turns an exception from a section into one line of the listing, so the sections after it still
// run. Lines the section added before it failed stay in place.
void Guarded(StringList& l, const char* name, void (*step)(StringList&)) {
  try {
    step(l);
  } catch (const std::exception& e) {
    l.Add(std::string("System ") + name + " : " + e.what());
  }
}

void ShowInfoHead(StringList& l) {
  // The address already stored in LocalIPv4Text is preferred; the lookup runs only when it is
  // empty.
  const std::string ip = LocalIPv4Text.empty() ? MyIP4Text(15, ".") : LocalIPv4Text;
  l.Add("");
  l.Add(" " + ComputerName() + " - " + ip + " - System-Info");
  l.Add("");
}

}  // namespace

void ShowInfoAll(StringList& list) {
  // The calls fix the order of the sections. Each is guarded by itself, and nothing is cleared
  // first, so a second call appends another listing.
  Guarded(list, "ShowInfoAll", ShowInfoHead);
  Guarded(list, "ShowInfoMemory", ShowInfoMemory);
  Guarded(list, "ShowInfoDrives", ShowInfoDrives);
  Guarded(list, "ShowInfoComputer", ShowInfoComputer);
  Guarded(list, "ShowInfoOS", ShowInfoOS);
  Guarded(list, "ShowInfoFolders", ShowInfoFolders);
  Guarded(list, "ShowInfoGlobals", ShowInfoGlobals);
}

void ShowInfoAll() {
  // Does nothing when tempInfo does not exist, so it can be called before the lists are set up or
  // after they are gone.
  if (ListExists(&tempInfo)) ShowInfoAll(tempInfo);
}

void ClearTempInfo() {
  if (ListExists(&tempInfo)) tempInfo.Clear();
}

}  // namespace kv
