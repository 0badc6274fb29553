// The data-store layer's library needs one source until its classes land.
