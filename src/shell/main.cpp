// Program entry of kx2.
#include <cstdio>

int main(int, char**) {
  std::puts("kx2");
  return 0;
}
