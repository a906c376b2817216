// The unit that carries the libraries' precompiled headers.
