return fib(30);
