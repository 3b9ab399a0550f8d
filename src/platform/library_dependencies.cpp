#include "platform/library_dependencies.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Needs {
  std::vector<std::string> libraries;
  std::vector<std::string> runPaths;
};

// Reads exactly `length` bytes at `offset`.
bool readAt(int fd, uint64_t offset, void* into, size_t length) {
  auto* at = static_cast<char*>(into);
  while (length > 0) {
    const ssize_t got = ::pread(fd, at, length, off_t(offset));
    if (got <= 0) return false;
    at += got;
    offset += uint64_t(got);
    length -= size_t(got);
  }
  return true;
}

// DT_NEEDED and DT_RUNPATH / DT_RPATH of a 64-bit ELF file; false when it is
// not one. Read, not mapped: mapping takes the process's memory map lock for
// writing, which every page fault of the other threads waits for.
bool readNeeds(const std::string& path, Needs& needs) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  Elf64_Ehdr header;
  const bool isElf = ::fstat(fd, &st) == 0 && readAt(fd, 0, &header, sizeof header) &&
                     std::equal(header.e_ident, header.e_ident + SELFMAG, ELFMAG) &&
                     header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr);
  const uint64_t size = isElf ? uint64_t(st.st_size) : 0;
  const auto inside = [&](uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; };
  std::vector<Elf64_Phdr> segments(isElf ? header.e_phnum : 0);
  bool ok = isElf && inside(header.e_phoff, uint64_t(header.e_phnum) * sizeof(Elf64_Phdr)) &&
            readAt(fd, header.e_phoff, segments.data(), segments.size() * sizeof(Elf64_Phdr));
  // The file offset of a virtual address, through the loadable segments.
  const auto offsetOf = [&](uint64_t address, uint64_t& offset) {
    for (const Elf64_Phdr& s : segments) {
      if (s.p_type == PT_LOAD && address >= s.p_vaddr && address - s.p_vaddr < s.p_filesz) {
        offset = s.p_offset + (address - s.p_vaddr);
        return true;
      }
    }
    return false;
  };
  const auto dynamic = std::find_if(segments.begin(), segments.end(), [](const Elf64_Phdr& s) { return s.p_type == PT_DYNAMIC; });
  ok = ok && dynamic != segments.end() && inside(dynamic->p_offset, dynamic->p_filesz);
  std::vector<Elf64_Dyn> entries(ok ? dynamic->p_filesz / sizeof(Elf64_Dyn) : 0);
  ok = ok && readAt(fd, dynamic->p_offset, entries.data(), entries.size() * sizeof(Elf64_Dyn));
  uint64_t strtab = 0, strsz = 0, strings = 0;
  for (size_t e = 0; ok && e < entries.size() && entries[e].d_tag != DT_NULL; ++e) {
    if (entries[e].d_tag == DT_STRTAB) strtab = entries[e].d_un.d_ptr;
    if (entries[e].d_tag == DT_STRSZ) strsz = entries[e].d_un.d_val;
  }
  ok = ok && offsetOf(strtab, strings) && inside(strings, strsz);
  std::string table(ok ? strsz : 0, '\0');
  ok = ok && readAt(fd, strings, table.data(), table.size());
  ::close(fd);
  if (!ok) return false;
  const auto text = [&](uint64_t at) -> std::string {
    if (at >= table.size()) return {};
    return std::string(table.c_str() + at, strnlen(table.c_str() + at, table.size() - at));
  };
  for (size_t e = 0; e < entries.size() && entries[e].d_tag != DT_NULL; ++e) {
    if (entries[e].d_tag == DT_NEEDED) needs.libraries.push_back(text(entries[e].d_un.d_val));
    if (entries[e].d_tag == DT_RUNPATH || entries[e].d_tag == DT_RPATH) {
      const std::string list = text(entries[e].d_un.d_val);
      for (size_t from = 0; from <= list.size();) {
        const size_t colon = std::min(list.find(':', from), list.size());
        if (colon > from) needs.runPaths.push_back(list.substr(from, colon - from));
        from = colon + 1;
      }
    }
  }
  return true;
}

// The objects loaded now, by path and by file name. The loader opens a
// dependency as folder/soname, so its file name is the soname. Asking the
// loader instead (dlopen with RTLD_NOLOAD) opens and reads the file of every
// name it does not hold yet.
struct Loaded {
  std::set<std::string> paths, names;
  Loaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
          auto* self = static_cast<Loaded*>(data);
          if (info->dlpi_name && *info->dlpi_name) {
            const std::string path(info->dlpi_name);
            self->paths.insert(path);
            self->names.insert(path.substr(path.rfind('/') + 1));
          }
          return 0;
        },
        this);
  }
  bool holds(const std::string& soname) const {
    return soname.find('/') == std::string::npos ? names.count(soname) > 0 : paths.count(soname) > 0;
  }
};

// The folders the loader searches by default, as it reports them.
std::vector<std::string> defaultFolders() {
  std::vector<std::string> folders;
  void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  Dl_serinfo size;
  if (self && ::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
    std::vector<char> buffer(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.data());
    *info = size;
    if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0)
      for (unsigned i = 0; i < info->dls_cnt; ++i) folders.emplace_back(info->dls_serpath[i].dls_name);
  }
  if (self) ::dlclose(self);
  return folders;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

class DependencyWalk {
 public:
  void visit(const std::string& soname, const std::vector<std::string>& runPaths, const std::string& origin) {
    if (!seen_.insert(soname).second) return;
    // Loaded already: so is everything it needs.
    if (loaded_.holds(soname)) return;
    const std::string path = find(soname, runPaths, origin);
    Needs needs;
    if (path.empty() || !readNeeds(path, needs)) return;
    for (const std::string& library : needs.libraries) visit(library, needs.runPaths, folderOf(path));
    order_.push_back(path);
  }
  const std::vector<std::string>& order() const { return order_; }

 private:
  std::string find(const std::string& soname, const std::vector<std::string>& runPaths, const std::string& origin) {
    if (soname.find('/') != std::string::npos) return soname;
    std::vector<std::string> folders;
    for (std::string folder : runPaths) {
      if (folder.rfind("$ORIGIN", 0) == 0) folder = origin + folder.substr(7);
      folders.push_back(folder);
    }
    folders.insert(folders.end(), defaults_.begin(), defaults_.end());
    for (const std::string& folder : folders) {
      const std::string candidate = folder + '/' + soname;
      if (::access(candidate.c_str(), R_OK) == 0) return candidate;
    }
    return {};
  }

  std::vector<std::string> defaults_ = defaultFolders();
  Loaded loaded_;
  std::set<std::string> seen_;
  std::vector<std::string> order_;
};

}  // namespace

std::vector<std::string> dependenciesInLoadOrder(const char* soname) {
  DependencyWalk walk;
  walk.visit(soname, {}, {});
  return walk.order();
}

bool openDependenciesOneByOne(const char* soname, const std::function<bool()>& stop) {
  std::vector<std::string> order = dependenciesInLoadOrder(soname);
  if (!order.empty()) order.pop_back();  // the library itself: its caller opens it
  // Handles stay open for the run, as the library's own dlopen would keep them.
  for (const std::string& path : order) {
    if (stop && stop()) return false;
    ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return true;
}
