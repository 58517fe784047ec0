/* Paired wall times of two programs, for bench/run_bench.sh: runs A and B in turn, ROUNDS
 * times each (A, B, B, A, A, B, ...), each with standard input from INPUT and standard output
 * and error to /dev/null, and times every run from fork to the end of its wait. Each round
 * gives one paired ratio, A's time over B's beside it, so a drift in the machine's load
 * touches both sides of a pair alike. Prints one line:
 *   A_MEAN A_MEDIAN B_MEAN B_MEDIAN RATIO_MEAN RATIO_MEDIAN RATIO_OF_MEDIANS RATIO_MIN RATIO_MAX
 * times in milliseconds. Exits 1 when a run cannot be started or does not end with status 0.
 *
 * Usage: paired_wall ROUNDS INPUT A B
 *        paired_wall ROUNDS INPUT A [ARGUMENT...] -- B [ARGUMENT...]
 */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* One run of `command` (the program, its arguments, a null pointer); its wall time in
 * milliseconds, or a negative value on failure. */
static double run_once(char* const* command, const char* input) {
  const double start = now_ms();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int in = open(input, O_RDONLY);
    const int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execv(command[0], command);
    _exit(127);
  }
  int status;
  if (waitpid(child, &status, 0) != child) return -1;
  const double elapsed = now_ms() - start;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double mean(const double* v, int n) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += v[i];
  return sum / n;
}

/* Sorts `v` in place. */
static double median(double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, by_value);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc < 5 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: paired_wall ROUNDS INPUT A [ARGUMENT...] [--] B [ARGUMENT...]\n");
    return 2;
  }
  /* A's words up to "--", B's after it; without "--", A and B are one word each. */
  char** command_a = argv + 3;
  char** command_b = argv + 4;
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      command_b = argv + i + 1;
      break;
    }
  }
  if (command_b == argv + 4) {
    if (argc != 5) {
      fprintf(stderr, "paired_wall: arguments need \"--\" between the two programs\n");
      return 2;
    }
    static char* one_a[2];
    static char* one_b[2];
    one_a[0] = argv[3];
    one_b[0] = argv[4];
    command_a = one_a;
    command_b = one_b;
  }
  if (command_b[0] == NULL) {
    fprintf(stderr, "paired_wall: no program after \"--\"\n");
    return 2;
  }
  const char* input = argv[2];
  const int rounds = atoi(argv[1]);
  double* a = malloc(sizeof(double) * (size_t)rounds);
  double* b = malloc(sizeof(double) * (size_t)rounds);
  double* ratio = malloc(sizeof(double) * (size_t)rounds);
  if (!a || !b || !ratio) return 1;
  for (int warm = 0; warm < 10; ++warm) { /* page cache, branch predictors, CPU frequency */
    run_once(command_a, input);
    run_once(command_b, input);
  }
  for (int i = 0; i < rounds; ++i) {
    /* A first in even rounds, B first in odd ones: the second run of a pair finds the caches
     * warmer, and neither program is to have that advantage throughout. */
    if (i % 2 == 0) {
      a[i] = run_once(command_a, input);
      b[i] = run_once(command_b, input);
    } else {
      b[i] = run_once(command_b, input);
      a[i] = run_once(command_a, input);
    }
    if (a[i] < 0 || b[i] < 0) {
      fprintf(stderr, "paired_wall: a run of %s failed\n", a[i] < 0 ? command_a[0] : command_b[0]);
      return 1;
    }
    ratio[i] = a[i] / b[i];
  }
  const double a_mean = mean(a, rounds), b_mean = mean(b, rounds);
  const double ratio_mean = mean(ratio, rounds);
  const double a_median = median(a, rounds), b_median = median(b, rounds);
  const double ratio_median = median(ratio, rounds); /* sorts the ratios */
  printf("%.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", a_mean, a_median, b_mean, b_median,
         ratio_mean, ratio_median, a_median / b_median, ratio[0], ratio[rounds - 1]);
  return 0;
}
