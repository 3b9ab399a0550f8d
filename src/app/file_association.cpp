// Creation step 1: the ".qrl" association.
#include "app/main_window.h"

void TForm1::CheckFileAssociation() {}
