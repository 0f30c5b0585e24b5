// The tests' shared precompiled header is made as part of a program, so that
// its position-independence flags (-fPIE) match those of the test programs.
int main()
{
    return 0;
}
