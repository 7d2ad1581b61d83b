// The program's file copy: the kernel's CopyFileExA contract, with a progress routine that is really
// called, a cancel and a stop that act between chunks, and a restart after a stop.
#pragma once

#include "Filehandle.h"

#include <windows.h>

#include <cstdint>
#include <string>

// Size of one read and one write, from `bench copy-chunks` (1 GiB from the page cache to disk, a
// bare read/write loop under Wine, medians of 5 to 7 runs): on a quiet machine 64 KiB took 0.48 s,
// 128 and 256 KiB 0.41 s, 512 KiB 0.81 s and 1 MiB 0.93 s; on a heavily loaded one 64 to 512 KiB
// took 0.6 to 0.9 s and 1 MiB 2.7 s. One buffer of this size is kept per thread and reused: a
// buffer allocated per file made 20,000 small files 13 times slower.
constexpr DWORD kCopyChunkSize = 256 * 1024;
// A file of this size or more is read ahead on a second thread into this many buffers of a chunk
// each while the calling thread writes. Through the whole program (`bench program --parts=big`, 1 GiB,
// medians of 5 on a loaded machine) this took a Copy from 0.68 s to 0.54-0.57 s, with cp at
// 0.52-0.60 s in the same runs. Larger chunks were slower (1 MiB: about twice the time), and so was
// writing from a mapped view of the source (three times): `bench copy-chunks --ways=loop,mapped,thread`.
constexpr int64_t kReadAheadFrom = 8 * 1024 * 1024;
constexpr int kReadAheadSlots = 4;

// Copies the file `src` to `dst` as CopyFileExA does, on the calling thread (a file of
// kReadAheadFrom bytes or more is read on a second thread meanwhile; every write, every call of the
// routine and every answer stays on the calling thread).
//
// - `routine` (may be null) is called once before the first byte with CALLBACK_STREAM_SWITCH and
//   then after every chunk with CALLBACK_CHUNK_FINISHED, each time with the total size and the bytes
//   copied so far (stream 1, the same values for the stream), the two open handles and `data`.
//   PROGRESS_CONTINUE goes on; PROGRESS_QUIET goes on without further calls; PROGRESS_CANCEL ends
//   the call with failure and removes the partial destination; PROGRESS_STOP ends it with failure
//   and keeps what was written. `*cancel` (when given) set to TRUE acts as PROGRESS_CANCEL at the
//   next chunk. Both failures set ERROR_REQUEST_ABORTED.
// - With COPY_FILE_RESTARTABLE a stopped copy is resumed by a later call with the same two paths in
//   the same process, at the byte where it stopped, when the source is provably the same: the same
//   file (volume and file index) with the same size, last-write time and time of its last change. The partial destination is
//   kept open (no one else can open it) and marked for deletion when that handle closes, so it goes
//   if the copy is never resumed (at most 64 stopped copies are kept; the oldest goes first) and with
//   the process, however the process ends; no restart data is ever left beside the files. Anything
//   else starts the copy afresh.
// - Nothing but a complete copy ever stands under the destination's name, however the process ends
//   (a kill included), and nothing of a copy that is not complete is left under any name: the data is
//   written under dst + kTemporarySuffix (a number follows when that name is taken), in a file created
//   with the mark to go when its handle closes, and dst is given to it as a second name (a hard link)
//   only when it is complete; the temporary name goes with the handle. On a volume that gives no
//   second name (FAT, for instance), or does not keep it, the first copy there finds out (it is then
//   made again, the other way: nothing is lost) and every later one is made as follows: a new file
//   is created under dst and marked to go at once after its create (a kill between the two leaves
//   it empty under its name), and a replacement is written beside the old file under the temporary
//   name and renamed over it when complete.
// - An existing destination is replaced unless COPY_FILE_FAIL_IF_EXISTS is given (then
//   ERROR_FILE_EXISTS, also for a file that comes under the name while the copy runs): the old file
//   stays whole until its replacement is complete, and stays as it was when the copy fails. A
//   read-only destination, or a folder in its place, is refused with ERROR_ACCESS_DENIED, as the
//   kernel does (also where the file system would let a read-only file's data be written, as Wine
//   running as root does); without COPY_FILE_FAIL_IF_EXISTS this is looked at before anything is
//   written.
// - The destination gets the source's last-write time and attributes. Sizes are 64-bit. A sparse
//   source (fewer bytes on disk than its length) gives a sparse copy: its chunks of zeros are
//   skipped over rather than written; the bytes read back are the same.
// - A copy onto the same file, under any spelling (compared by volume and file index), fails with
//   ERROR_SHARING_VIOLATION and leaves the file untouched; so does a source that another handle
//   holds without sharing. The source is opened shared for reading only.
// - Every failure sets the thread's last error (a full disk gives ERROR_DISK_FULL) and removes what
//   this call wrote; an existing destination is never touched by a failure. A new file that was
//   removed while it was written (by a program the sharing rules do not bind) is a failure with
//   ERROR_FILE_NOT_FOUND.
// - A copy that replaces a file, and any copy given kCopyFileFlushed, is written through to the disk
//   (FlushFileBuffers on its own handle) before it is complete: before it is given the destination's
//   name, and so before the old file goes and before the caller may take away its source. A flush
//   that fails makes the copy a failure like a write that fails. Any other copy is not flushed.
BOOL CopyFileWithProgress(const char* src, const char* dst, LPPROGRESS_ROUTINE routine, LPVOID data, LPBOOL cancel,
                          DWORD flags);

// A flag of our own for CopyFileWithProgress, beside the kernel's COPY_FILE_ values (none of which
// has this bit): the copy is to destroy something once it is complete (Cut deletes the source), so it
// is written through to the disk first.
constexpr DWORD kCopyFileFlushed = 0x80000000;

// The ending of the name under which a copy is written beside its destination until it is complete.
constexpr const char kTemporarySuffix[] = ".~quorcopy-partial";

// A folder of the copies' own inside a destination folder, where every copy into that folder is written
// until it is complete (then given its name in the destination folder, as above). Under Wine every
// create, link or failed open of a new name reads the whole folder it is made in: a copy into a large
// folder written there makes one such name instead of two. The folder is hidden and holds only the
// copies under way (each goes with its handle, a kill included), so at most an empty one is ever left.
constexpr const char kCopyFolderName[] = ".~quorcopy-partial";

// Makes `folder`\kCopyFolderName and has every later copy into `folder` written there. An empty folder
// of that name (one a killed run left) is taken over; anything else under the name (a file, a folder
// with something in it, a link) is left as it is, and so is a destination where no folder can be made:
// the copies are then written beside their destinations. True when the copies into `folder` go to a
// folder of their own.
bool OpenCopyFolder(const std::string& folder);
// Ends that for `folder` and removes its folder for copies if it is empty (one that still holds a copy
// under way stays). True when none is left there.
bool CloseCopyFolder(const std::string& folder);
// CloseCopyFolder for every folder still open.
void CloseCopyFolders();
// Removes an empty `folder`\kCopyFolderName that is not in use (a killed run's); nothing else. True
// when none is left there.
bool RemoveLeftoverCopyFolder(const std::string& folder);

// Test seam: the `nthWrite`-th write of file data from now on (1 = the next one) fails with `error`
// instead of writing, once. 0 switches it off.
void SetCopyWriteFailure(unsigned nthWrite, DWORD error);

// Test seam: every flush of a copy from now on fails with `error` instead of writing the copy through
// to the disk, until it is called with 0.
void SetCopyFlushFailure(DWORD error);

// Test seam: what the second name of a complete copy meets from now on: the volume's own answer
// (None), a refusal with ERROR_NOT_SUPPORTED (Refused, as FAT gives), or success without a name being
// made (Lost, a volume that does not keep it); with `forgetVolumes`, what was learnt of the volumes
// is forgotten too.
enum class CopyLinkFault { None, Refused, Lost };
void SetCopyLinkFault(CopyLinkFault fault, bool forgetVolumes = true);

// Test seam: when set, called on the copying thread with the name of every file a copy creates, right
// after its create, before anything else is done with it.
extern void (*CopyCreateHook)(const char* path);
