#!/usr/bin/env python3
"""A FUSE file system that fails where network file systems fail: a file written there takes every
write and fails when it is closed (each flush answers with ERROR, as when a write held back fails
at last), and the file "input" hands over INPUT and then fails every further read with EIO.

    failing_fs.py MOUNTPOINT ERROR [INPUT]    (ERROR: an errno name, such as EIO or ENOSPC)

Reads go straight to it (direct_io), so that each read of the program is answered as it asks.
Runs in the foreground until the mount point is unmounted. Needs /dev/fuse, root and python3-fusepy.
"""

import errno
import stat
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations  # Debian's name for the module
except ImportError:
    from fuse import FUSE, FuseOSError, Operations


class Failing(Operations):
    def __init__(self, error, given):
        self.error = error
        self.given = given
        self.sizes = {}  # name of a file written here: its size
        self.started = time.time()

    def times(self):
        return {"st_atime": self.started, "st_mtime": self.started, "st_ctime": self.started}

    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2, **self.times()}
        if path == "/input" and self.given is not None:
            # Larger than what it hands over: the read after the bytes is no end of the file.
            return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": len(self.given) + 4096, **self.times()}
        if path[1:] in self.sizes:
            return {"st_mode": stat.S_IFREG | 0o644, "st_nlink": 1, "st_size": self.sizes[path[1:]], **self.times()}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", ".."] + list(self.sizes) + (["input"] if self.given is not None else [])

    def create(self, path, mode, fi=None):
        self.sizes[path[1:]] = 0
        return 0

    def open(self, path, flags):
        return 0

    def read(self, path, size, offset, fh):
        if offset < len(self.given):
            return self.given[offset:offset + size]
        raise FuseOSError(errno.EIO)

    def truncate(self, path, length, fh=None):
        self.sizes[path[1:]] = length

    def write(self, path, data, offset, fh):
        self.sizes[path[1:]] = max(self.sizes[path[1:]], offset + len(data))
        return len(data)

    def flush(self, path, fh):
        if path[1:] in self.sizes:
            raise FuseOSError(self.error)
        return 0

    def release(self, path, fh):
        return 0


if __name__ == "__main__":
    given = sys.argv[3].encode() if len(sys.argv) > 3 else None
    FUSE(Failing(getattr(errno, sys.argv[2]), given), sys.argv[1], foreground=True, nothreads=True, direct_io=True)
