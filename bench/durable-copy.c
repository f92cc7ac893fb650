// A copier with karveno's rule for a first copy, as a reference for the bench: every
// file goes to a temporary file beside its target, the file system is flushed once
// (syncfs), and then each file is renamed to its name, so every file is on disk before
// it has its name (the names themselves are not flushed, as karveno's are not);
// permissions and the exact modification time are kept. Folders are made first, on the
// main thread; the files are then copied by a number of threads (default 8), each
// starting its file's writing to the disk at once, as karveno does.
//
//   durable-copy SOURCE TARGET [THREADS]
//
// Regular files and folders only (the bench tree has nothing else); the target must not
// hold the files yet.
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct file {
  char* src;
  char* dst;
  char* tmp;
};

static struct file* files;
static size_t nfiles, capfiles;
static atomic_size_t next;
static atomic_int failed;

static char* join(const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  char* p = malloc(la + lb + 2);
  if (!p) abort();
  memcpy(p, a, la);
  p[la] = '/';
  memcpy(p + la + 1, b, lb + 1);
  return p;
}

static void add_file(const char* src, const char* dstdir, const char* name) {
  if (nfiles == capfiles) {
    capfiles = capfiles ? capfiles * 2 : 1024;
    files = realloc(files, capfiles * sizeof *files);
    if (!files) abort();
  }
  struct file* f = &files[nfiles++];
  f->src = join(src, name);
  f->dst = join(dstdir, name);
  size_t n = strlen(dstdir) + strlen(name) + 16;
  f->tmp = malloc(n);
  if (!f->tmp) abort();
  snprintf(f->tmp, n, "%s/.%s.dctmp", dstdir, name);
}

// Makes the target folders and lists the files, in the order of the listings.
static int walk(const char* src, const char* dst) {
  struct stat st;
  if (stat(src, &st) != 0) return perror(src), -1;
  if (mkdir(dst, st.st_mode & 07777) != 0 && errno != EEXIST) return perror(dst), -1;
  DIR* d = opendir(src);
  if (!d) return perror(src), -1;
  struct dirent* e;
  int rc = 0;
  while (rc == 0 && (e = readdir(d))) {
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      char* p = join(src, e->d_name);
      struct stat es;
      type = lstat(p, &es) != 0 ? DT_UNKNOWN : S_ISDIR(es.st_mode) ? DT_DIR : S_ISREG(es.st_mode) ? DT_REG : DT_UNKNOWN;
      free(p);
    }
    if (type == DT_DIR) {
      char* s = join(src, e->d_name);
      char* t = join(dst, e->d_name);
      rc = walk(s, t);
      free(s);
      free(t);
    } else if (type == DT_REG) {
      add_file(src, dst, e->d_name);
    } else {
      fprintf(stderr, "%s/%s: neither file nor folder\n", src, e->d_name);
      rc = -1;
    }
  }
  closedir(d);
  return rc;
}

static int copy_one(const struct file* f) {
  int in = open(f->src, O_RDONLY | O_CLOEXEC | O_NOATIME);
  if (in < 0) in = open(f->src, O_RDONLY | O_CLOEXEC);
  if (in < 0) return perror(f->src), -1;
  struct stat st;
  if (fstat(in, &st) != 0) return perror(f->src), close(in), -1;
  int out = open(f->tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return perror(f->tmp), close(in), -1;
  off_t left = st.st_size;
  while (left > 0) {
    ssize_t n = copy_file_range(in, NULL, out, NULL, (size_t)left, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      perror(f->src);
      close(in), close(out), unlink(f->tmp);
      return -1;
    }
    left -= n;
  }
  close(in);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  (void)sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (fchmod(out, st.st_mode & 07777) != 0 || futimens(out, times) != 0 || close(out) != 0) {
    perror(f->dst);
    unlink(f->tmp);
    return -1;
  }
  return 0;
}

static void* worker(void* arg) {
  (void)arg;
  for (;;) {
    size_t i = atomic_fetch_add(&next, 1);
    if (i >= nfiles) return NULL;
    if (copy_one(&files[i]) != 0) atomic_store(&failed, 1);
  }
}

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: %s SOURCE TARGET [THREADS]\n", argv[0]);
    return 2;
  }
  int threads = argc == 4 ? atoi(argv[3]) : 8;
  if (threads < 1) threads = 1;
  if (walk(argv[1], argv[2]) != 0) return 1;
  pthread_t* t = calloc((size_t)threads, sizeof *t);
  if (!t) abort();
  for (int i = 0; i < threads; ++i)
    if (pthread_create(&t[i], NULL, worker, NULL) != 0) return perror("pthread_create"), 1;
  for (int i = 0; i < threads; ++i) pthread_join(t[i], NULL);
  int rc = atomic_load(&failed);
  int root = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0 || syncfs(root) != 0) return perror(argv[2]), 1;
  close(root);
  for (size_t i = 0; i < nfiles; ++i)
    if (rename(files[i].tmp, files[i].dst) != 0) perror(files[i].dst), rc = 1;
  return rc ? 1 : 0;
}
