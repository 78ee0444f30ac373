/* A double-precision peer of simeq for whole piped runs: the same prompts, row
 * echo, warning and report, the same Gauss-Jordan elimination on the diagonal
 * without row exchanges, written as a user would write it in C, with fgets,
 * strtod and printf. Values are separated by commas or line ends; what a line
 * holds beyond the values that a question needs is dropped. It stops at the
 * end of its input. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

enum { MAX_ROWS = 50, MAX_COLUMNS = 51 };

static char line[512];
static char *next; /* the rest of the current line, or NULL */

/* The next value, from a new line when this one is used up; 0 at the end of
 * the input. */
static int read_value(double *value) {
  while (next == NULL || *next == '\0' || *next == '\n') {
    if (fgets(line, sizeof line, stdin) == NULL) return 0;
    next = line;
  }
  char *end;
  *value = strtod(next, &end);
  while (*end != '\0' && *end != '\n' && *end != ',') ++end;
  next = *end == ',' ? end + 1 : end;
  return 1;
}

/* One question: its prompt, then its values; the rest of the line is
 * dropped. */
static int ask(const char *prompt, double *values, int count) {
  fputs(prompt, stdout);
  for (int j = 0; j < count; ++j)
    if (!read_value(&values[j])) return 0;
  next = NULL;
  return 1;
}

static void write_row(const double *row, int count) {
  for (int j = 0; j < count; ++j) {
    if (j % 7 == 0) fputs(j == 0 ? " " : "\n ", stdout);
    printf("%13.7f", row[j]);
  }
  putchar('\n');
}

int main(void) {
  static double a[MAX_ROWS][MAX_COLUMNS];
  for (;;) {
    double n_typed, m_typed, eps;
    if (!ask("TYPE IN THE NUMBER OF EQUATIONS ", &n_typed, 1)) return 0;
    if (!ask("WHAT IS THE NUMBER OF SOLUTION VECTORS ", &m_typed, 1)) return 0;
    if (!ask("MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? ", &eps, 1)) return 0;
    const int n = (int)n_typed, nm = n + (int)m_typed;
    if (n < 1 || nm < n || n > MAX_ROWS || nm > MAX_COLUMNS) {
      puts("0MATRIX TOO LARGE - AT MOST 50 EQUATIONS AND 51 COLUMNS");
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (!ask("TYPE IN MATRIX OF COEFFICIENTS ", a[i], nm)) return 0;
      write_row(a[i], nm);
    }

    double deter = 1;
    int singular = 0;
    for (int k = 0; k < n && !singular; ++k) {
      deter *= a[k][k];
      if (fabs(a[k][k]) <= eps) {
        puts("0SMALL PIVOT - MATRIX MAY BE SINGULAR");
        singular = 1;
        break;
      }
      for (int j = k + 1; j < nm; ++j) a[k][j] /= a[k][k];
      a[k][k] = 1;
      for (int i = 0; i < n; ++i) {
        if (i == k || a[i][k] == 0) continue;
        for (int j = k + 1; j < nm; ++j) a[i][j] -= a[i][k] * a[k][j];
        a[i][k] = 0;
      }
    }
    if (singular) continue;

    printf("0DETER  = %14.6E\n0         A(1,1)...A(%2d,%2d)\n \n", deter, n, nm);
    for (int i = 0; i < n; ++i) write_row(a[i], nm);
  }
}
