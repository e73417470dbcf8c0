// Files by DOS path and handle: functions 3Ch (create), 3Dh (open), 3Eh (close), 3Fh (read),
// 40h (write), 41h (delete) and 42h (seek). Host files are reached through the 8.3 names of
// their directories; transfers use the handle's own position with pread/pwrite, so a failed
// attempt moves nothing and "retry" repeats exactly the transfer that failed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "platform/dos_impl.h"
#include "platform/dos_names.h"

namespace talven::platform {

namespace {

constexpr std::size_t kMaxTransfer = 0xFFFF;  // counts are 16-bit (CX)
constexpr std::uint8_t kAccessBits = 0x07;    // the sharing and inheritance bits are not kept
constexpr mode_t kNewFileMode = 0666;         // less the host's umask
// Together these are 0222. Clearing them turns 0666 into 0444, which is how a read-only DOS file
// is marked on the host.
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Open, create, remove and rename refuse these two names with AccessDenied before they look at the
// host directory.
bool namesDirectory(std::string_view name) {
    return name == "." || name == "..";
}

// Expects the access mode without its sharing bits. Open has already rejected values above 2 and
// create stores kReadWrite, so the default case stands for read and write access.
int openFlags(std::uint8_t accessMode) {
    switch (accessMode) {
        case access::kRead:
            return O_RDONLY;
        case access::kWrite:
            return O_WRONLY;
        default:
            return O_RDWR;
    }
}

// Opens a host file into `fd`; returns 0, or the host's errno.
int openHost(UniqueFd& fd, const std::filesystem::path& path, int flags, mode_t mode = 0) {
    // O_CLOEXEC keeps the descriptor out of programs the host process may start. `fd` is assigned
    // after success, so a failed call leaves the descriptor it held before in place.
    const int opened = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (opened < 0) return errno;
    fd = UniqueFd(opened);
    return 0;
}

}  // namespace

// Finds the host directory of a DOS path, then looks for the short name in a fresh listing of it.
// A missing name is not a failure: `entry` stays empty and the caller decides, since open and
// remove report FileNotFound while create and rename go on with a new name. Failures of the walk
// or the listing are passed on unchanged.
Attempt<Dos::Impl::Located> Dos::Impl::locate(const Target& target, const std::string& shortName,
                                              DiskOperation operation) const {
    Attempt<std::filesystem::path> directory = walk(target, operation);
    if (!directory.ok()) return directory.failure;
    Attempt<std::vector<HostEntry>> listing = listHostDirectory(directory.value, operation);
    if (!listing.ok()) return listing.failure;
    Located located{directory.value, std::nullopt};
    // The entry is copied because the listing it points into is gone when the function returns.
    if (const HostEntry* entry = findEntry(listing.value, shortName)) located.entry = *entry;
    return located;
}

// Control runs from the break check to the hook, then to devices, and last to host files. The host
// lookup is inside the `attempt` callback, so a retry walks and lists the directory again instead
// of relying on what the first try saw.
DosResult<std::uint16_t> Dos::open(std::string_view path, std::uint8_t accessMode) {
    impl_->breakSignal.check();
    // The hook gets the path and AL untouched, before any checks, so it can answer for names and
    // modes that would be refused below.
    if (impl_->callHook != nullptr) {
        if (auto answer = impl_->callHook->open(path, accessMode)) return *answer;
    }
    // AL 0xC2 gives mode 2, read and write, once the upper bits are masked off. AL 0x43 gives 3,
    // which is no access mode and ends in InvalidAccess.
    const std::uint8_t mode = accessMode & kAccessBits;
    if (mode > access::kReadWrite) return {0, DosError::InvalidAccess};
    DosResult<Impl::Target> parsed = impl_->parseTarget(path);
    if (!parsed.ok()) return {0, parsed.error};
    const Impl::Target& target = parsed.value;

    // Devices are matched by the last part of the path before any file lookup, so a device name
    // hides a host file of the same name.
    if (const std::optional<std::size_t> device = impl_->deviceFor(target.name)) {
        return impl_->openDevice(target, *device);
    }
    if (namesDirectory(target.name)) return {0, DosError::AccessDenied};
    const std::optional<std::string> name = normalizeDosName(target.name);
    if (!name) return {0, DosError::FileNotFound};

    return impl_->attempt<std::uint16_t>(
        target.drive, DiskOperation::Open, [&]() -> Attempt<std::uint16_t> {
            // Checked before the lookup, so a full handle table is reported even when the file
            // does not exist.
            if (!impl_->hasFreeHandle()) return DosError::TooManyOpenFiles;
            Attempt<Impl::Located> located = impl_->locate(target, *name, DiskOperation::Open);
            if (!located.ok()) return located.failure;
            if (!located.value.entry) return DosError::FileNotFound;
            if (located.value.entry->directory) return DosError::AccessDenied;
            const std::filesystem::path host =
                located.value.directory / located.value.entry->hostName;
            // The read-only mark is tested here and not left to the host's open, because a
            // privileged host user could open such a file for writing all the same.
            if (mode != access::kRead && isReadOnlyHostFile(host)) return DosError::AccessDenied;

            Impl::OpenFile file;
            // EROFS comes from a host file system mounted read-only. The second try opens for
            // reading, while `access` below keeps the mode the caller asked for, so write still
            // accepts the handle and meets the protection there.
            int error = openHost(file.fd, host, openFlags(mode));
            if (error == EROFS) {
                // DOS opens a file on a write-protected disk; the write is what fails.
                error = openHost(file.fd, host, O_RDONLY);
                file.writeProtected = true;
            }
            if (error != 0) return hostFailure(error, DiskOperation::Open);
            if (struct stat status{}; ::fstat(file.fd.get(), &status) == 0) {
                file.size = static_cast<std::uint64_t>(status.st_size);
            }
            file.drive = target.drive;
            file.access = mode;
            // The path is kept because a write-protected handle has to be opened again by name at
            // its first write to the disk.
            file.hostPath = host;
            return impl_->install(std::move(file));
        });
}

// Makes a new file or empties an existing one, and returns a handle for reading and writing even
// when the read-only attribute is asked for. Of the attributes, volume and directory are refused
// and read-only is applied to the host file; the others have no effect here.
DosResult<std::uint16_t> Dos::create(std::string_view path, std::uint8_t attributes) {
    impl_->breakSignal.check();
    if ((attributes & (attr::kVolume | attr::kDirectory)) != 0) return {0, DosError::AccessDenied};
    DosResult<Impl::Target> parsed = impl_->parseTarget(path);
    if (!parsed.ok()) return {0, parsed.error};
    const Impl::Target& target = parsed.value;

    if (const std::optional<std::size_t> device = impl_->deviceFor(target.name)) {
        return impl_->openDevice(target, *device);  // creating a device name opens the device
    }
    if (namesDirectory(target.name)) return {0, DosError::AccessDenied};
    const std::optional<std::string> name = normalizeDosName(target.name);
    // A name that cannot be put in 8.3 form gives PathNotFound here, where open and remove give
    // FileNotFound.
    if (!name) return {0, DosError::PathNotFound};
    const bool readOnly = (attributes & attr::kReadOnly) != 0;

    return impl_->attempt<std::uint16_t>(
        target.drive, DiskOperation::Change, [&]() -> Attempt<std::uint16_t> {
            // This has to come before the host is touched: with no handle left, a later check
            // would find the old file already emptied or a new one left behind.
            if (!impl_->hasFreeHandle()) return DosError::TooManyOpenFiles;
            Attempt<Impl::Located> located = impl_->locate(target, *name, DiskOperation::Change);
            if (!located.ok()) return located.failure;

            Impl::OpenFile file;
            if (const std::optional<HostEntry>& entry = located.value.entry) {
                // An existing entry of that name is truncated, whatever case its host name has.
                if (entry->directory) return DosError::AccessDenied;
                file.hostPath = located.value.directory / entry->hostName;
                // Must precede the open below, since O_TRUNC discards the contents as part of
                // opening.
                if (isReadOnlyHostFile(file.hostPath)) return DosError::AccessDenied;
                const int error = openHost(file.fd, file.hostPath, O_RDWR | O_TRUNC);
                if (error != 0) return hostFailure(error, DiskOperation::Change);
                struct stat status {};
                // The descriptor is already open for writing and stays so, because the host checks
                // permissions at open time. A file with mode 0644 becomes 0444, and the mask 07777
                // strips the file type bits from st_mode.
                if (readOnly && ::fstat(file.fd.get(), &status) == 0) {
                    ::fchmod(file.fd.get(), status.st_mode & ~kWriteBits & 07777);
                }
            } else {
                // A new file takes the upper-case 8.3 name it was created under.
                file.hostPath = located.value.directory / *name;
                const mode_t permissions = readOnly ? (kNewFileMode & ~kWriteBits) : kNewFileMode;
                // O_EXCL makes the call fail if something of that name has appeared since the
                // listing, instead of opening it. With 0444 permissions the new descriptor can
                // still be written, as the mode applies to later opens.
                const int error =
                    openHost(file.fd, file.hostPath, O_RDWR | O_CREAT | O_EXCL, permissions);
                if (error != 0) return hostFailure(error, DiskOperation::Change);
            }
            file.drive = target.drive;
            file.access = access::kReadWrite;
            return impl_->install(std::move(file));
        });
}

// Reads at the handle's own position and returns the number of bytes obtained, which may be less
// than asked at the end of the file. Waiting one-byte writes are flushed first, so the read sees
// them and the buffer stays tied to the old position.
DosResult<std::uint16_t> Dos::read(std::uint16_t handle, std::span<std::uint8_t> destination) {
    impl_->breakSignal.check();
    const Impl::OpenFile* opened = impl_->handle(handle);
    if (opened == nullptr) return {0, DosError::InvalidHandle};
    if (opened->access == access::kWrite) return {0, DosError::AccessDenied};
    if (opened->device) return {0, DosError::None};  // the devices here have no input: end of file
    if (const DosError flushed = impl_->flushPending(handle); flushed != DosError::None) {
        return {0, flushed};
    }

    return impl_->attempt<std::uint16_t>(
        opened->drive, DiskOperation::Read,
        [&]() -> Attempt<std::uint16_t> {
            Impl::OpenFile* file = impl_->handle(handle);  // the handler may have closed it
            if (file == nullptr) return DosError::InvalidHandle;
            // Keeps the position within 32 bits. At position 0xFFFFFFF0 there is room for 15
            // bytes, so a request for 100 reads at most 15.
            const std::size_t room = std::numeric_limits<std::uint32_t>::max() - file->position;
            const std::size_t count = std::min({destination.size(), kMaxTransfer, room});
            std::size_t done = 0;
            // The host may deliver less than asked before the end of the file, so the loop goes on
            // until the count is met or pread returns 0.
            while (done < count) {
                const ssize_t got = ::pread(file->fd.get(), destination.data() + done, count - done,
                                            static_cast<off_t>(file->position + done));
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return hostFailure(errno, DiskOperation::Read);
                if (got == 0) break;  // end of file: DOS returns what there was
                done += static_cast<std::size_t>(got);
            }
            // The position moves once the whole transfer has succeeded. An error after some bytes
            // leaves it unchanged, and a retry reads the same range into the same buffer.
            file->position += static_cast<std::uint32_t>(done);
            return static_cast<std::uint16_t>(done);
        },
        handle);
}

// Takes one of three ways: devices are answered at once, a single byte goes into the handle's
// buffer, and other lengths, zero included, flush that buffer and go to the host. The flush keeps
// the bytes in the order in which they were written.
DosResult<std::uint16_t> Dos::write(std::uint16_t handle, std::span<const std::uint8_t> source) {
    impl_->breakSignal.check();
    const Impl::OpenFile* opened = impl_->handle(handle);
    if (opened == nullptr) return {0, DosError::InvalidHandle};
    if (opened->access == access::kRead) return {0, DosError::AccessDenied};
    const std::size_t wanted = std::min(source.size(), kMaxTransfer);
    if (opened->device) {
        // Devices of other kinds accept the bytes and drop them; the caller is told the full count
        // either way.
        if (opened->deviceKind == Impl::DeviceKind::Console) {
            impl_->writeConsole({reinterpret_cast<const char*>(source.data()), wanted});
        }
        return {static_cast<std::uint16_t>(wanted), DosError::None};
    }
    if (wanted == 1) {
        // One byte at a time (a print file) is kept in the handle and written in blocks; the
        // disk is touched, and its faults met, when the block is written.
        Impl::OpenFile* file = impl_->handle(handle);
        // At the highest position there is no room for another byte. The count of 0 without an
        // error matches what a longer write returns there.
        if (file->position == std::numeric_limits<std::uint32_t>::max()) {
            return {0, DosError::None};
        }
        // The full buffer is written when the next byte arrives, not when the last one fills it,
        // so that byte is not taken if the flush fails.
        if (file->pending.size() >= Impl::kPendingBytes) {
            if (const DosError flushed = impl_->flushPending(handle); flushed != DosError::None) {
                return {0, flushed};
            }
            file = impl_->handle(handle);  // the handler may have closed it
            if (file == nullptr) return {0, DosError::InvalidHandle};
        }
        // Reserved at the first single byte, so handles that write in blocks do not pay for a
        // buffer. Flushing empties the vector but keeps its capacity.
        if (file->pending.capacity() < Impl::kPendingBytes)
            file->pending.reserve(Impl::kPendingBytes);
        file->pending.push_back(source[0]);
        // The position already counts the waiting bytes, so the buffer covers the range that ends
        // at `position`. The flush works out its host offset from this, and any other move of the
        // position must flush first.
        ++file->position;
        file->written = true;
        return {1, DosError::None};
    }
    if (const DosError flushed = impl_->flushPending(handle); flushed != DosError::None) {
        return {0, flushed};
    }

    return impl_->attempt<std::uint16_t>(
        opened->drive, DiskOperation::Write,
        [&]() -> Attempt<std::uint16_t> {
            Impl::OpenFile* file = impl_->handle(handle);  // the handler may have closed it
            if (file == nullptr) return DosError::InvalidHandle;
            // The handle was opened for reading after EROFS, so the real mode is tried again now.
            // If the protection is gone, the new descriptor takes over; no host seek is needed, as
            // pwrite is given its offset. If not, the old one stays and a retry comes through here
            // again.
            if (file->writeProtected) {
                UniqueFd writable;
                const int error = openHost(writable, file->hostPath, openFlags(file->access));
                if (error != 0) return hostFailure(error, DiskOperation::Write);
                file->fd = std::move(writable);
                file->writeProtected = false;
            }
            // A write of no bytes sets the file's length to the current position.
            if (wanted == 0) {
                // This works both ways: at position 100 a 400-byte file is cut to 100 bytes, and
                // at position 1000 it grows to 1000, the added part reading as zeros.
                if (::ftruncate(file->fd.get(), static_cast<off_t>(file->position)) != 0) {
                    return hostFailure(errno, DiskOperation::Write);
                }
                file->size = file->position;
                file->written = true;
                return std::uint16_t{0};
            }
            // A full disk takes what fits and returns the short count, without an error.
            if (impl_->takeInjected(file->drive, InjectedFault::DiskFull)) return std::uint16_t{0};
            const std::size_t room = std::numeric_limits<std::uint32_t>::max() - file->position;
            // A write that would pass the 32-bit limit is shortened and not refused.
            const std::size_t count = std::min(wanted, room);
            std::size_t done = 0;
            while (done < count) {
                const ssize_t put = ::pwrite(file->fd.get(), source.data() + done, count - done,
                                             static_cast<off_t>(file->position + done));
                if (put < 0 && errno == EINTR) continue;
                // Out of space, over quota or over the host's size limit all count as a full disk.
                // If 600 of 1000 bytes fit, the loop ends with 600, the position moves by 600 and
                // the caller gets that count.
                if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
                // Leaves before the position is moved, so a retry writes the whole range again at
                // the same offset, including any part that already arrived.
                if (put < 0) return hostFailure(errno, DiskOperation::Write);
                done += static_cast<std::size_t>(put);
            }
            file->position += static_cast<std::uint32_t>(done);
            // Overwriting inside the file must not shrink its recorded size: with size 500 and a
            // write ending at 300 it stays 500.
            file->size = std::max<std::uint64_t>(file->size, file->position);
            file->written = true;
            return static_cast<std::uint16_t>(done);
        },
        handle);
}

// Waiting bytes are flushed before the move, as their place on the host is derived from the
// position. This also lets the host's length include them when seeking from the end.
DosResult<std::uint32_t> Dos::seek(std::uint16_t handle, std::int32_t offset, SeekOrigin origin) {
    impl_->breakSignal.check();
    if (impl_->handle(handle) == nullptr) return {0, DosError::InvalidHandle};
    if (const DosError flushed = impl_->flushPending(handle); flushed != DosError::None) {
        return {0, flushed};
    }
    // Looked up again because the flush may have run the critical-error handler, which can close
    // the handle.
    Impl::OpenFile* file = impl_->handle(handle);
    if (file == nullptr) return {0, DosError::InvalidHandle};
    if (file->device) return {0, DosError::None};
    std::int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Start:
            base = 0;
            break;
        case SeekOrigin::Current:
            base = file->position;
            break;
        case SeekOrigin::End: {
            // The host's length where it tells it (another handle may have grown the file),
            // the handle's own where it cannot.
            struct stat status {};
            base = ::fstat(file->fd.get(), &status) == 0 ? status.st_size
                                                         : static_cast<std::int64_t>(file->size);
            break;
        }
        default:
            return {0, DosError::InvalidFunction};
    }
    // Added in 64 bits so that neither end wraps. Position 100 with offset -150 gives -50, which
    // is refused and leaves the handle where it was. A position past the end of the file is
    // accepted.
    const std::int64_t position = base + offset;
    if (position < 0 || position > std::numeric_limits<std::uint32_t>::max()) {
        return {0, DosError::InvalidFunction};
    }
    file->position = static_cast<std::uint32_t>(position);
    return {file->position, DosError::None};
}

DosError Dos::close(std::uint16_t handle) {
    impl_->breakSignal.check();
    // The hook is asked before the handle is checked, since handle numbers of its own are unknown
    // to the table and would come back as InvalidHandle.
    if (impl_->callHook != nullptr) {
        if (auto answer = impl_->callHook->close(handle)) return *answer;
    }
    if (impl_->handle(handle) == nullptr) return DosError::InvalidHandle;
    // DOS closes the handle whatever becomes of the bytes it still held, and says so.
    const DosError flushed = impl_->flushPending(handle);
    // The slot is freed after the flush, which needs the descriptor, and regardless of its result.
    impl_->handles[handle].reset();
    return flushed;
}

// Writes the handle's waiting bytes as one block and reports None for an unknown handle or an
// empty buffer, so callers can use it without checking first. It can run the critical-error
// handler, so callers that go on with the handle must look it up again.
DosError Dos::Impl::flushPending(std::uint16_t number) {
    const OpenFile* opened = handle(number);
    if (opened == nullptr || opened->pending.empty()) return DosError::None;
    const DosResult<NoValue> flushed = attempt<NoValue>(
        opened->drive, DiskOperation::Write,
        [&]() -> Attempt<NoValue> {
            OpenFile* file = handle(number);  // the handler may have closed it
            if (file == nullptr) return DosError::InvalidHandle;
            // A handler may have used the handle before asking for a retry, which can leave
            // nothing to write.
            if (file->pending.empty()) return NoValue{};
            if (file->writeProtected) {
                UniqueFd writable;
                const int error = openHost(writable, file->hostPath, openFlags(file->access));
                if (error != 0) return hostFailure(error, DiskOperation::Write);
                file->fd = std::move(writable);
                file->writeProtected = false;
            }
            std::vector<std::uint8_t>& bytes = file->pending;
            // The bytes were already reported as written one by one, so a short count can no
            // longer tell the program about a full disk. It becomes a write fault here, as does
            // the host's own out-of-space error below.
            if (takeInjected(file->drive, InjectedFault::DiskFull)) return CriticalKind::WriteFault;
            std::size_t done = 0;
            Attempt<NoValue> outcome = NoValue{};
            while (done < bytes.size()) {
                // The buffer ends at `position`, so what is left starts that many bytes before it.
                // With position 100 and 4 bytes waiting, the first goes to offset 96; after 3 are
                // written, the rest goes to 99.
                const auto at = static_cast<off_t>(file->position - (bytes.size() - done));
                const ssize_t put =
                    ::pwrite(file->fd.get(), bytes.data() + done, bytes.size() - done, at);
                if (put < 0 && errno == EINTR) continue;
                if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
                    outcome = CriticalKind::WriteFault;
                    break;
                }
                // A return of 0 makes no progress and sets no errno, so it is treated as EIO;
                // otherwise the loop could spin forever.
                if (put <= 0) {
                    outcome = hostFailure(put < 0 ? errno : EIO, DiskOperation::Write);
                    break;
                }
                done += static_cast<std::size_t>(put);
            }
            // Counts what reached the host and leaves out the unwritten tail: position 100 with 1
            // of 4 bytes left gives an end of 99.
            file->size =
                std::max<std::uint64_t>(file->size, file->position - (bytes.size() - done));
            // What was written stays written; a retry writes the rest.
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(done));
            // Failures inside the loop break out instead of returning, so that the written bytes
            // are erased first. The rest still ends at `position`, which keeps the offset
            // calculation right for the next try.
            return outcome;
        },
        number);
    // Once the call has finally failed, the bytes are given up. Left in the buffer, they would
    // make the next call on the handle meet the same fault again.
    if (!flushed.ok()) {
        if (OpenFile* file = handle(number)) file->pending.clear();
    }
    return flushed.error;
}

// Deletes a plain file. Device names, directories and read-only files are refused with
// AccessDenied, and a name that does not fit 8.3 form cannot exist, so it is reported as
// FileNotFound.
DosError Dos::remove(std::string_view path) {
    impl_->breakSignal.check();
    DosResult<Impl::Target> parsed = impl_->parseTarget(path);
    if (!parsed.ok()) return parsed.error;
    const Impl::Target& target = parsed.value;
    if (impl_->deviceFor(target.name) || namesDirectory(target.name)) return DosError::AccessDenied;
    const std::optional<std::string> name = normalizeDosName(target.name);
    if (!name) return DosError::FileNotFound;

    const auto removeEntry = [&]() -> Attempt<NoValue> {
        Attempt<Impl::Located> located = impl_->locate(target, *name, DiskOperation::Change);
        if (!located.ok()) return located.failure;
        if (!located.value.entry) return DosError::FileNotFound;
        if (located.value.entry->directory) return DosError::AccessDenied;
        const std::filesystem::path host = located.value.directory / located.value.entry->hostName;
        // Needed because the host's unlink looks at the permissions of the directory, not of the
        // file, and would delete a read-only file.
        if (isReadOnlyHostFile(host)) return DosError::AccessDenied;
        if (::unlink(host.c_str()) != 0) return hostFailure(errno, DiskOperation::Change);
        return NoValue{};
    };
    return impl_->attempt<NoValue>(target.drive, DiskOperation::Change, removeEntry).error;
}

// Both paths are parsed and checked before the disk is touched, then source and destination are
// located inside one `attempt`, so a retry repeats both lookups. The source may be read-only; that
// mark is tested on a file about to be replaced.
DosError Dos::rename(std::string_view from, std::string_view to) {
    impl_->breakSignal.check();
    DosResult<Impl::Target> parsedFrom = impl_->parseTarget(from);
    if (!parsedFrom.ok()) return parsedFrom.error;
    DosResult<Impl::Target> parsedTo = impl_->parseTarget(to);
    if (!parsedTo.ok()) return parsedTo.error;
    const Impl::Target& source = parsedFrom.value;
    const Impl::Target& destination = parsedTo.value;
    if (source.drive != destination.drive) return DosError::NotSameDevice;
    if (impl_->deviceFor(source.name) || impl_->deviceFor(destination.name) ||
        namesDirectory(source.name) || namesDirectory(destination.name)) {
        return DosError::AccessDenied;
    }
    const std::optional<std::string> sourceName = normalizeDosName(source.name);
    if (!sourceName) return DosError::FileNotFound;
    const std::optional<std::string> destinationName = normalizeDosName(destination.name);
    // A bad new name gives AccessDenied, while a bad old name gives FileNotFound, as no such file
    // can exist.
    if (!destinationName) return DosError::AccessDenied;

    const auto renameEntry = [&]() -> Attempt<NoValue> {
        Attempt<Impl::Located> found = impl_->locate(source, *sourceName, DiskOperation::Change);
        if (!found.ok()) return found.failure;
        if (!found.value.entry) return DosError::FileNotFound;
        if (found.value.entry->directory) return DosError::AccessDenied;
        const std::filesystem::path oldHost = found.value.directory / found.value.entry->hostName;

        Attempt<Impl::Located> target =
            impl_->locate(destination, *destinationName, DiskOperation::Change);
        if (!target.ok()) return target.failure;
        // A new name that exists keeps its host name (whatever its case) and is replaced; a
        // new one takes the upper-case 8.3 name.
        std::filesystem::path newHost = target.value.directory / *destinationName;
        if (const std::optional<HostEntry>& existing = target.value.entry) {
            newHost = target.value.directory / existing->hostName;
            if (existing->directory) return DosError::AccessDenied;
            // The comparison lets a read-only file be renamed to its own name, since nothing is
            // replaced then. The host's rename would not object to a read-only target, so the test
            // has to be made here.
            if (newHost != oldHost && isReadOnlyHostFile(newHost)) return DosError::AccessDenied;
        }
        // Giving a file the name it already has, in whatever case, finds the same entry and
        // succeeds without a host call.
        if (newHost != oldHost && ::rename(oldHost.c_str(), newHost.c_str()) != 0) {
            return hostFailure(errno, DiskOperation::Change);
        }
        // Handles open on the file go on under its new name.
        for (std::optional<Impl::OpenFile>& file : impl_->handles) {
            // The descriptor would survive the rename anyway, but a write-protected handle is
            // opened again through `hostPath` and would miss the file under its old name.
            if (file && !file->device && file->hostPath == oldHost) file->hostPath = newHost;
        }
        return NoValue{};
    };
    return impl_->attempt<NoValue>(source.drive, DiskOperation::Change, renameEntry).error;
}

}  // namespace talven::platform
