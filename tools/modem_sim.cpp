// Placeholder until the modem simulator lands.
int main() { return 0; }
