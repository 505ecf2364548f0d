#include <cstdio>
int main() { std::puts("flightlines"); return 0; }
