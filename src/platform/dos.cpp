// The DOS services of the virtual PC: construction, the memory arena and the program prefix,
// drives and paths, character devices and IOCTL, the console, termination and the critical-error
// machinery. Files are in dos_files.cpp, directory search and free space in dos_search.cpp.

#include "platform/dos.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/ascii.h"
#include "platform/dos_impl.h"
#include "platform/dos_names.h"

namespace talven::platform {

namespace {

// The arena's first memory control block sits at 0070h, just above the BIOS data area (DOS's own
// code and data live on the host here), and the arena may not reach the EMS page frame at E000h.
constexpr std::uint16_t kArenaSegment = 0x0070;
constexpr std::uint16_t kArenaEndSegment = 0xE000;
constexpr std::uint32_t kParagraphsPerKB = 64;
constexpr std::uint32_t kPrefixParagraphs = 16;  // the 256-byte program segment prefix

// Program segment prefix offsets.
constexpr std::size_t kPrefixTopOfMemory = 0x02;
constexpr std::size_t kPrefixCommandTail = 0x80;
constexpr std::size_t kCommandTailChars = 126;

constexpr std::string_view kNullDevice = "NUL";
constexpr std::size_t kDeviceNameChars = 8;

// IOCTL device information words (function 4400h): bit 7 a character device, bit 6 not at end
// of input, bit 0 console input, bit 1 console output, bit 2 the null device, bit 4 served by
// the fast console output of interrupt 29h.
constexpr std::uint16_t kDeviceIsCharacter = 0x80;
constexpr std::uint16_t kDeviceNotEof = 0x40;
constexpr std::uint16_t kConsoleWord = kDeviceIsCharacter | kDeviceNotEof | 0x10 | 0x02 | 0x01;
constexpr std::uint16_t kNullWord = kDeviceIsCharacter | kDeviceNotEof | 0x04;
constexpr std::uint16_t kDeviceWord = kDeviceIsCharacter | kDeviceNotEof;
// For a file: bits 0-5 the drive (0 = A), bit 6 set while the file has not been written.
constexpr std::uint16_t kFileNotWritten = 0x40;

std::uint32_t arenaParagraphs(std::uint32_t kilobytes) {
    const std::uint64_t wanted = std::uint64_t{kilobytes} * kParagraphsPerKB;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(wanted, kArenaEndSegment - kArenaSegment));
}

std::string upperName(std::string_view name) {
    std::string out(name.substr(0, std::min(name.size(), kDeviceNameChars)));
    for (char& c : out) c = asciiUpper(c);
    return out;
}

dos_detail::OpenFile standardDevice(dos_detail::DeviceKind kind, std::uint16_t word) {
    dos_detail::OpenFile file;
    file.device = true;
    file.deviceKind = kind;
    file.deviceWord = word;
    return file;
}

DosError plainError(CriticalKind kind) {
    switch (kind) {
        case CriticalKind::WriteProtect:
            return DosError::WriteProtect;
        case CriticalKind::DriveNotReady:
            return DosError::NotReady;
        case CriticalKind::ReadFault:
            return DosError::ReadFault;
        case CriticalKind::WriteFault:
            return DosError::WriteFault;
        case CriticalKind::UnknownUnit:
        case CriticalKind::GeneralFailure:
            break;
    }
    return DosError::GeneralFailure;
}

// Sets a flag for the life of a scope, also when the scope is left by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

// ---- Construction

Dos::Impl::Impl(DosConfig config, BreakSignal& signal)
    : breakSignal(signal),
      arena(kArenaSegment, arenaParagraphs(config.conventionalKB)),
      consoleOut(std::move(config.consoleOut)) {
    if (config.drives.empty()) {
        config.drives.push_back({'C', std::filesystem::current_path()});
    }
    for (const DriveMapping& mapping : config.drives) {
        const char letter = asciiUpper(mapping.letter);
        if (letter < 'A' || letter > 'Z') throw std::invalid_argument("DOS drive: not a letter");
        drives[letter] = Drive{std::filesystem::absolute(mapping.hostDirectory), {}, {}};
    }
    // A start-up drive that is not mapped gives way to the first one that is.
    currentDrive = asciiUpper(config.currentDrive);
    if (drives.find(currentDrive) == drives.end()) currentDrive = drives.begin()->first;

    // The loaded program owns all memory; its prefix and image must fit in it.
    const std::uint16_t program = arena.firstBlock();
    const std::uint32_t imageParagraphs = (config.programImageBytes + 15) / 16;
    const std::uint32_t available = arenaParagraphs(config.conventionalKB) - 1;
    if (kPrefixParagraphs + imageParagraphs > available) {
        throw std::invalid_argument("DOS memory: too small for the program's prefix and image");
    }
    std::uint8_t* prefix = arena.memory(program, kPrefixParagraphs * 16);
    prefix[0] = 0xCD;  // INT 20h, the old way back to DOS
    prefix[1] = 0x20;
    const std::uint32_t top = kArenaSegment + arenaParagraphs(config.conventionalKB);
    prefix[kPrefixTopOfMemory] = static_cast<std::uint8_t>(top & 0xFF);
    prefix[kPrefixTopOfMemory + 1] = static_cast<std::uint8_t>(top >> 8);

    // DOS keeps the tail as a length byte, at most 126 characters and a carriage return.
    std::string_view tail = config.commandTail;
    tail = tail.substr(0, std::min({tail.find('\r'), tail.size(), kCommandTailChars}));
    prefix[kPrefixCommandTail] = static_cast<std::uint8_t>(tail.size());
    std::copy(tail.begin(), tail.end(), prefix + kPrefixCommandTail + 1);
    prefix[kPrefixCommandTail + 1 + tail.size()] = '\r';

    devices.emplace_back(kNullDevice);
    handles[0] = standardDevice(DeviceKind::Console, kConsoleWord);  // standard input
    handles[1] = standardDevice(DeviceKind::Console, kConsoleWord);  // standard output
    handles[2] = standardDevice(DeviceKind::Console, kConsoleWord);  // standard error
    handles[3] = standardDevice(DeviceKind::Null, kDeviceWord);      // AUX
    handles[4] = standardDevice(DeviceKind::Null, kDeviceWord);      // PRN
}

Dos::Dos(DosConfig config, BreakSignal& breakSignal)
    : impl_(std::make_unique<Impl>(std::move(config), breakSignal)) {}

Dos::~Dos() {
    impl_->flushAllUnhandled();
}

void Dos::Impl::flushAllUnhandled() {
    const FlagScope unhandled(inCriticalHandler);  // faults fail the call, as without a handler
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const OpenFile* file = handle(static_cast<std::uint16_t>(i));
        if (file == nullptr || file->pending.empty()) continue;
        const char drive = file->drive;
        if (flushPending(static_cast<std::uint16_t>(i)) != DosError::None) {
            writeConsole(std::string("\r\nWrite fault error writing drive ") + drive + "\r\n");
        }
    }
}

// ---- Memory arena

std::uint16_t Dos::programSegment() const {
    impl_->breakSignal.check();
    return impl_->arena.firstBlock();
}

DosResult<std::uint16_t> Dos::allocate(std::uint16_t paragraphs) {
    impl_->breakSignal.check();
    return impl_->arena.allocate(paragraphs);
}

DosError Dos::release(std::uint16_t segment) {
    impl_->breakSignal.check();
    return impl_->arena.release(segment);
}

DosResult<std::uint16_t> Dos::resize(std::uint16_t segment, std::uint16_t paragraphs) {
    impl_->breakSignal.check();
    return impl_->arena.resize(segment, paragraphs);
}

std::uint8_t* Dos::memory(std::uint16_t segment, std::uint32_t bytes) {
    impl_->breakSignal.check();
    return impl_->arena.memory(segment, bytes);
}

std::string_view Dos::commandTail() const {
    impl_->breakSignal.check();
    // The prefix is the first 256 bytes of the program's block: a program that shrank its block
    // below them has no tail left, and a length byte it overwrote still stays inside the prefix.
    const std::uint8_t* prefix = impl_->arena.memory(impl_->arena.firstBlock(), 256);
    if (prefix == nullptr) return {};
    const std::size_t length = std::min<std::size_t>(prefix[kPrefixCommandTail], kCommandTailChars);
    return {reinterpret_cast<const char*>(prefix + kPrefixCommandTail), length + 2};
}

// ---- Drives and paths

char Dos::currentDrive() const {
    impl_->breakSignal.check();
    return impl_->currentDrive;
}

DosResult<std::string> Dos::currentDirectory(char drive) const {
    impl_->breakSignal.check();
    const Impl::Drive* mapped = impl_->findDrive(drive);
    if (mapped == nullptr) return {{}, DosError::InvalidDrive};
    std::string path;
    for (const std::string& component : mapped->currentDirectory) {
        if (!path.empty()) path += '\\';
        path += component;
    }
    return {std::move(path), DosError::None};
}

Dos::Impl::Drive* Dos::Impl::findDrive(char letter) {
    const auto found = drives.find(asciiUpper(letter));
    return found == drives.end() ? nullptr : &found->second;
}

DosResult<Dos::Impl::Target> Dos::Impl::parseTarget(std::string_view path) const {
    DosResult<DosPath> split = splitDosPath(path);
    if (!split.ok()) return {{}, split.error};
    Target target;
    target.drive = split.value.drive.value_or(currentDrive);
    const auto drive = drives.find(target.drive);
    if (drive == drives.end()) return {{}, DosError::InvalidDrive};
    if (!split.value.absolute) target.directories = drive->second.currentDirectory;
    // ".." at the root stays at the root: a DOS path never leaves the mapped directory.
    for (const std::string& component : split.value.directories) {
        if (component == ".") continue;
        if (component == "..") {
            if (!target.directories.empty()) target.directories.pop_back();
            continue;
        }
        std::optional<std::string> name = normalizeDosName(component);
        if (!name) return {{}, DosError::PathNotFound};
        target.directories.push_back(std::move(*name));
    }
    target.name = std::move(split.value.name);
    target.hasDirectoryPart = split.value.hasDirectoryPart();
    return {std::move(target), DosError::None};
}

Attempt<std::filesystem::path> Dos::Impl::walk(const Target& target,
                                               DiskOperation operation) const {
    std::filesystem::path host = drives.at(target.drive).root;
    for (const std::string& component : target.directories) {
        Attempt<std::vector<HostEntry>> listing = listHostDirectory(host, operation);
        if (!listing.ok()) return listing.failure;
        const HostEntry* entry = findEntry(listing.value, component);
        if (entry == nullptr || !entry->directory) return DosError::PathNotFound;
        host /= entry->hostName;
    }
    return host;
}

std::optional<std::filesystem::path> Dos::hostPath(std::string_view dosPath) const {
    DosResult<Impl::Target> target = impl_->parseTarget(dosPath);
    if (!target.ok() || impl_->deviceFor(target.value.name)) return std::nullopt;
    // Existing entries are found under their 8.3 names; the rest is where a create would put it.
    std::filesystem::path host = impl_->drives.at(target.value.drive).root;
    bool existing = true;
    const auto step = [&](const std::string& shortName) {
        if (existing) {
            Attempt<std::vector<HostEntry>> listing = listHostDirectory(host, DiskOperation::Open);
            const HostEntry* entry = listing.ok() ? findEntry(listing.value, shortName) : nullptr;
            if (entry != nullptr) {
                host /= entry->hostName;
                return;
            }
            existing = false;
        }
        host /= shortName;
    };
    for (const std::string& component : target.value.directories) step(component);
    if (!target.value.name.empty()) {
        std::optional<std::string> name = normalizeDosName(target.value.name);
        if (!name) return std::nullopt;
        step(*name);
    }
    return host;
}

// ---- Character devices and IOCTL

std::optional<std::size_t> Dos::Impl::deviceFor(std::string_view name) const {
    // A device answers to its name with any extension, in any directory.
    // Like any name, a device name is cut to eight characters.
    const std::string stem = upperName(name.substr(0, name.find('.')));
    if (stem.empty()) return std::nullopt;
    const auto found = std::find(devices.begin(), devices.end(), stem);
    if (found == devices.end()) return std::nullopt;
    return static_cast<std::size_t>(found - devices.begin());
}

DosResult<std::uint16_t> Dos::Impl::openDevice(const Target& target, std::size_t device) {
    const auto open = [&]() -> Attempt<std::uint16_t> {
        return install(standardDevice(DeviceKind::Null, device == 0 ? kNullWord : kDeviceWord));
    };
    // A bare device name touches no disk. With a path the directory must exist, as in
    // "IF EXIST C:\PICS\NUL".
    if (!target.hasDirectoryPart) {
        Attempt<std::uint16_t> opened = open();
        return {opened.value, opened.failure.error};
    }
    return attempt<std::uint16_t>(
        target.drive, DiskOperation::Open, [&]() -> Attempt<std::uint16_t> {
            Attempt<std::filesystem::path> directory = walk(target, DiskOperation::Open);
            if (!directory.ok()) return directory.failure;
            return open();
        });
}

void Dos::addCharacterDevice(std::string_view name) {
    std::string upper = upperName(name);
    if (upper.empty()) return;
    if (std::find(impl_->devices.begin(), impl_->devices.end(), upper) == impl_->devices.end()) {
        impl_->devices.push_back(std::move(upper));
    }
}

void Dos::removeCharacterDevice(std::string_view name) {
    const std::string upper = upperName(name);
    if (upper == kNullDevice) return;  // DOS's own device stays
    auto& list = impl_->devices;
    list.erase(std::remove(list.begin(), list.end(), upper), list.end());
}

void Dos::setCallHook(DosCallHook* hook) {
    impl_->callHook = hook;
}

DosResult<std::uint16_t> Dos::deviceInformation(std::uint16_t handle) {
    impl_->breakSignal.check();
    if (impl_->callHook != nullptr) {
        if (auto answer = impl_->callHook->deviceInformation(handle)) return *answer;
    }
    const Impl::OpenFile* file = impl_->handle(handle);
    if (file == nullptr) return {0, DosError::InvalidHandle};
    if (file->device) return {file->deviceWord, DosError::None};
    auto word = static_cast<std::uint16_t>(file->drive - 'A');
    if (!file->written) word |= kFileNotWritten;
    return {word, DosError::None};
}

DosResult<std::uint8_t> Dos::outputStatus(std::uint16_t handle) {
    impl_->breakSignal.check();
    if (impl_->callHook != nullptr) {
        if (auto answer = impl_->callHook->outputStatus(handle)) return *answer;
    }
    if (impl_->handle(handle) == nullptr) return {0, DosError::InvalidHandle};
    return {0xFF, DosError::None};  // devices here never keep a writer waiting; files are ready
}

// ---- Handles

Dos::Impl::OpenFile* Dos::Impl::handle(std::uint16_t number) {
    if (number >= handles.size() || !handles[number]) return nullptr;
    return &*handles[number];
}

bool Dos::Impl::hasFreeHandle() const {
    return std::any_of(handles.begin(), handles.end(), [](const auto& slot) { return !slot; });
}

Attempt<std::uint16_t> Dos::Impl::install(OpenFile file) {
    // DOS hands out the lowest free handle.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!handles[i]) {
            handles[i] = std::move(file);
            return static_cast<std::uint16_t>(i);
        }
    }
    return DosError::TooManyOpenFiles;
}

// ---- Console and process

void Dos::Impl::writeConsole(std::string_view text) {
    if (consoleOut) {
        consoleOut(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void Dos::writeString(std::string_view text) {
    impl_->breakSignal.check();
    // Function 09h prints up to the "$" that ends its string.
    impl_->writeConsole(text.substr(0, text.find('$')));
}

void Dos::terminate(std::uint8_t code) {
    impl_->breakSignal.check();
    impl_->endProcess(code);
}

void Dos::Impl::endProcess(std::uint8_t code) {
    // DOS closes the files of a process that ends, with what they still held.
    flushAllUnhandled();
    for (std::size_t i = 5; i < handles.size(); ++i) handles[i].reset();
    searches.clear();
    throw ProcessExit{code};
}

// ---- Critical errors (interrupt 24h)

CriticalErrorHandler Dos::exchangeCriticalErrorHandler(CriticalErrorHandler handler) {
    impl_->breakSignal.check();
    return std::exchange(impl_->criticalHandler, std::move(handler));
}

void Dos::injectFault(char drive, InjectedFault fault, int count) {
    Impl::Drive* mapped = impl_->findDrive(drive);
    if (mapped == nullptr) return;
    mapped->injected[static_cast<std::size_t>(fault)] = std::max(count, 0);
}

bool Dos::Impl::takeInjected(char letter, InjectedFault fault) {
    Drive* drive = findDrive(letter);
    if (drive == nullptr) return false;
    int& pending = drive->injected[static_cast<std::size_t>(fault)];
    if (pending <= 0) return false;
    --pending;
    return true;
}

std::optional<CriticalKind> Dos::Impl::driveFault(char letter, DiskOperation operation,
                                                  std::optional<std::uint16_t> openHandle) {
    if (takeInjected(letter, InjectedFault::DriveNotReady)) return CriticalKind::DriveNotReady;
    if (isWriting(operation) && takeInjected(letter, InjectedFault::WriteProtect)) {
        return CriticalKind::WriteProtect;
    }
    const bool reading = operation == DiskOperation::Read || operation == DiskOperation::Search;
    if (reading && takeInjected(letter, InjectedFault::ReadFault)) return CriticalKind::ReadFault;

    // A mapped host directory that is not there is a drive without a disk in it. Reading an
    // open file does not depend on its directory: the file reads the same whatever becomes of
    // it, and the read goes on without a look. Writing does: an open file with links left is in
    // a directory that is there; one without (its directory removed, or the file itself) leaves
    // the answer to the directory's path, so that nothing is written where it would be lost.
    struct stat status {};
    if (openHandle) {
        if (operation == DiskOperation::Read) return std::nullopt;
        const OpenFile* file = handle(*openHandle);
        if (file != nullptr && ::fstat(file->fd.get(), &status) == 0 && status.st_nlink > 0) {
            return std::nullopt;
        }
    }
    const Drive* drive = findDrive(letter);
    if (drive == nullptr || ::stat(drive->root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return CriticalKind::DriveNotReady;
    }
    return std::nullopt;
}

Dos::Impl::CriticalDecision Dos::Impl::raiseCritical(char drive, CriticalKind kind, bool writing) {
    // Without a handler, and for a fault met while the handler itself runs, the call fails.
    if (!criticalHandler || inCriticalHandler) return {false, plainError(kind)};
    const CriticalErrorHandler handler = criticalHandler;  // it may exchange itself while it runs
    CriticalAction action = CriticalAction::Fail;
    {
        const FlagScope inside(inCriticalHandler);
        action = handler(CriticalError{asciiUpper(drive), kind, writing});
    }
    switch (action) {
        case CriticalAction::Retry:
            return {true, DosError::None};
        case CriticalAction::Abort:
            endProcess(kAbortExitCode);
        case CriticalAction::Ignore:  // ignoring is not offered for these calls; DOS fails them
        case CriticalAction::Fail:
            break;
    }
    return {false, DosError::FailedByCriticalHandler};
}

}  // namespace talven::platform
