namespace sh {}
